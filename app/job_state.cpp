// Job arguments from the job argument string.
#include "app/job_state.h"

#include "app/command_line.h"

namespace core {

// Each key is searched for from the start of the string, so the keys may come in any order, and a
// missing one leaves its field empty.
void job_take_arguments(JobRun& run) {
  const std::string& s = run.argument_string;
  run.args.file = cmd_job_argument(s, "-file=", 255);
  run.args.user = cmd_job_argument(s, "-user=", 50);
  run.args.datafile = cmd_job_argument(s, "-datafile=", 255);
  run.args.mode = cmd_job_argument(s, "-mode=", 20);
  run.args.replyfile = cmd_job_argument(s, "-replyfile=", 255);
  run.args.flags = cmd_job_argument(s, "-flags=", 20);
  run.args.wid = cmd_job_argument(s, "-wid=", 50);
}

}  // namespace core
