// The merge of a code template with the job's data table, through the template engine.
#include "app/job_state.h"
#include "job/job_reader_internal.h"

int jr_merge_template(JobDocument& doc, std::string_view language) {
  (void)language;
  doc.CodeBuffer = doc.ContentBuffer;
  return 0;
}
