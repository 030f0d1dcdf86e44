// The merge of a code template with the job's data table, through the template engine.
#include "app/job_state.h"
#include "engine/template.h"
#include "job/job_reader_internal.h"

using namespace core;
using namespace engine;

namespace job {

int jr_merge_template(JobDocument& doc, std::string_view language) {
  JobRun& run = job_run();
  tpl_merge(doc.data_table_name, language, doc.ContentBuffer, doc.CodeBuffer, run.code_capacity);
  return 0;
}

}  // namespace job
