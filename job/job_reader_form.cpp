// The job reader's form output: a `vformat` form printed record by record lives with the form
// renderer; a build without it gathers the element's content, prints nothing, and the data
// table is still exported and closed as after a template.
#include "job/job_reader_internal.h"

#if !__has_include("job/job_output_form.h")
void jr_form_output(JobDocument& doc) { (void)doc; }
#endif
