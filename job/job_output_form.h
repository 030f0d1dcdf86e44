// The form output of a job: a vformat form printed record by record on a form device.
#pragma once

namespace job {

struct JobDocument;

// At the end of a formtemplate: for each record of the current data table the section "MAIN"
// runs once per copy, each run followed by an end of label. Nothing without a data table.
void job_output_form(JobDocument& doc);

}  // namespace job
