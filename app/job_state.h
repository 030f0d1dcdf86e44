// State of the job run of this start: the job arguments and the job result code.
#pragma once
#include <cstddef>
#include <string>

#include "app/context.h"

namespace core {

// Job result codes (the exit code of a job start).
enum class JobResult {
  kJobOk = 0,
  kJobFileMissing = 1,
  kJobImportFailed = 1001,
  kJobSysTable = 1002,
  kJobVersion = 1004,
  kJobTooMuchData = 1005,
  kJobNoPrinter = 1006,
  kJobTableBuild = 1007,
  kJobStoreDocument = 1008,
  kJobSyntax = 1009,
  kJobTableContent = 1010,
};

struct JobArguments {
  std::string file;        // -file=      255
  std::string user;        // -user=       50
  std::string datafile;    // -datafile=  255
  std::string mode;        // -mode=       20
  std::string replyfile;   // -replyfile= 255
  std::string flags;       // -flags=      20
  std::string wid;         // -wid=        50
};

struct JobRun : ContextState {
  std::string argument_string;
  JobArguments args;
  JobResult result_code = JobResult::kJobOk;
  bool job_file_fetched = false;
  // Capacities of the three work buffers (content, code, table text); they grow with a job.
  size_t content_capacity = 64000;
  size_t code_capacity = 64000;
  size_t table_text_capacity = 64000;
};

inline JobRun& job_run() { return app().state<JobRun>(); }

// Fills JobArguments from the job argument string.
void job_take_arguments(JobRun& run);

}  // namespace core
