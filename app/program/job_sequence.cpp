// The job sequence: settings, configuration tables, registration, job arguments, the job.
#include "app/program/job_sequence.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/crash_report.h"
#include "app/job_state.h"
#include "app/log.h"
#include "job/config_tables.h"
#include "job/first_start.h"
#include "job/job_files.h"
#include "job/job_reader.h"
#include "job/registration.h"
#include "job/reply_journal.h"
#include "job/vsys.h"
#include "net/upload.h"
#include "store/vfh.h"

using namespace store;
using namespace net;
using namespace job;

namespace core {

namespace {
// Test builds provoke a crash on request, to check the crash report end to end. The
// sanitizers stay out of it so that the real signal arrives in every build.
__attribute__((no_sanitize("undefined"))) void test_crash_trigger() {
  const char* what = std::getenv("BM_TEST_CRASH");
  if (!what) return;
  if (std::strcmp(what, "segv") == 0) {
    volatile int* volatile p = nullptr;
    *p = 1;
  } else if (std::strcmp(what, "fpe") == 0) {
    volatile int zero = 0;
    volatile int x = 10 / zero;
    (void)x;
  } else if (std::strcmp(what, "fatal") == 0) {
    app_fatal_error(16, 2002, nullptr, {"test", "requested fatal error"});
  } else if (std::strcmp(what, "warning") == 0) {
    app_warning(7, 105, {"one", "two", "three"});
  }
}
}  // namespace

int job_sequence() {
  JobRun& run = job_run();
  run.args.file.clear();
  test_crash_trigger();

  // A fresh data directory gets the configuration tables of the installation, empty.
  first_start();

  // Steps 2 to 4: definitions, configuration tables, proxy.
  config_load_definitions();
  config_open_tables();
  config_read_proxy();
  // Entries a run left in the reply queue's journal when it ended early.
  rj_fold_left_over();

  // Step 5: a registration written in this start, or one that failed, opens the setup window.
  if (registration_check() != RegistrationResult::kRegInPlace) return 1;

  job_take_arguments(run);
  jf_decide_reply_mode(run.args.wid);
  if (!run.argument_string.empty()) log_message(run.argument_string);

  if (run.args.file.empty()) {
    if (run.args.datafile.empty()) return 1;
    // Step 9: the data import; a job document in the server's answer becomes the job.
    std::string fetched;
    int code = vImport(run.args.user, run.args.datafile, run.args.mode, fetched);
    if (code != 0) {
      log_message("vImport: " + std::to_string(code));
      run.result_code = JobResult::kJobImportFailed;
      return 0;
    }
    if (fetched.empty()) return 0;
    run.args.file = fetched;
    run.job_file_fetched = true;
  }

  // Step 10: the system table; step 11: the job reader.
  if (!vsys_build()) {
    log_message("Could not create xml-sys-table");
    run.result_code = JobResult::kJobSysTable;
    return 0;
  }
  jr_read_job(run.args.file);
  jf_end_of_run();
  if (run.job_file_fetched) vfh_delete(run.args.file);
  return 0;
}

}  // namespace core
