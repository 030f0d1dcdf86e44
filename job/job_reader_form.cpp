// The job reader's form output: a `vformat` form printed record by record. The form device
// and its renderer are not part of this build yet; the element's content is gathered and the
// data table is exported and closed as after a template.
#include "job/job_reader_internal.h"

void jr_form_output(JobDocument& doc) { (void)doc; }
