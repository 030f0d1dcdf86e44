// Entry point of brindlemarch: context, directories, options, the job phase, and the
// setup window when there was no job.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/context.h"
#include "app/job_state.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/program/job_sequence.h"
#include "app/program_options.h"
#include "job/store_boxes.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/msgbox.h"
#include "setup/setup_module.h"

using namespace core;
using namespace job;
using namespace setup;

namespace {
constexpr const char* kUsage =
    "Usage: brindlemarch [-v] [-wpdfsleep N] [-wpdfretry N] ['-aJOB ARGUMENTS']\n"
    "Prints the job documents of the business system; without a job it opens the setup window.\n"
    "\n"
    "  brindlemarch                              open the setup window\n"
    "  brindlemarch '-a-file=\"JOB\" -wid=\"WID\"'   print the job document JOB\n"
    "  brindlemarch '-a-datafile=\"FILE\" -user=\"USER\" -wid=\"WID\"'\n"
    "                                            upload FILE and print the job that comes back\n"
    "\n"
    "Job arguments, all in the one -a argument, values in double quotes:\n"
    "  -file= -user= -datafile= -mode= -replyfile= -flags= -wid=\n"
    "Options:\n"
    "  -v              show the about box\n"
    "  -wpdfsleep N    wait N milliseconds for a PDF to print (at most 10000)\n"
    "  -wpdfretry N    try a PDF N times (at most 9)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "The exit status is the job's result code modulo 256: 0 done, 1 the job file cannot be\n"
    "opened, 233 to 242 for the codes 1001 to 1010. The data directory is\n"
    "~/Documents/Brindlemarch; the installation settings are /etc/brindlemarch/brindlemarch.conf.\n";

// Runs the job sequence from a one-shot 10 ms timer inside a first loop.
int job_phase() {
  int result = 0;
  int timer = platform::ev_single_shot(10, [&result] {
    result = job_sequence();
    platform::ev_quit(0);
  });
  platform::ev_run();
  // The timer goes before result does.
  platform::ev_kill_timer(timer);
  return result;
}
}  // namespace

int main(int argc, char** argv) {
  if (program_standard_option(argc, argv, "brindlemarch", kUsage)) return 0;
  platform::ev_init(argc, argv);
  platform::msgbox_set_log_sink([](const std::string& line) { log_message(line); });
  platform::backend_set_log_sink([](const std::string& line) { log_message(line); });

  app();
  store_boxes_install();
  ld_setup_startup();

  std::vector<std::string> args(argv + 1, argv + argc);
  args = cmd_bound(args);
  OptionResult options = cmd_scan_options(args);
  if (options.show_about) {
    platform::BoxRequest r;
    r.caption = "Brindlemarch";
    r.text = cmd_about_text();
    platform::msgbox_show(r);
  }
  job_run().argument_string = options.job_argument_string;

  if (job_phase() == 0) {
    int code = int(job_run().result_code);
    app_release();
    // A job start ends here; tearing a Qt application down (when a box or a drawn
    // printer made one) would only cost time, and the process is gone a moment later.
    return code & 0xFF;
  }

  if (SetupModule* setup = platform::backend<SetupModule>()) setup->run_main_window();
  app_release();
  platform::ev_shutdown();
  return 0;
}
