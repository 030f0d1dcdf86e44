// Entry point of broffactivity: the application object, then the one pass of the run.
#include <string>
#include <vector>

#include "app/program_options.h"
#include "office/office_run.h"
#include "platform/events.h"

using namespace core;
using namespace office;

namespace {
constexpr const char* kUsage =
    "Usage: broffactivity -type=wd|xl -mode=new|edit -src=FOLDER -file=NAME -dst=FOLDER [-dbg|-dbg2]\n"
    "Opens or creates an office document for brindlemarch, which starts this program, and copies\n"
    "it to the export folder whenever it is saved.\n"
    "\n"
    "  -type=wd|xl     a text document or a spreadsheet\n"
    "  -mode=new|edit  create the document or open it\n"
    "  -src=FOLDER     the folder of the document\n"
    "  -file=NAME      its file name\n"
    "  -dst=FOLDER     the export folder\n"
    "  -dbg, -dbg2     show what is checked, and every step\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
  // A true answer ends the run with status 0 before the event layer is started, so this path has
  // nothing to shut down.
  if (program_standard_option(argc, argv, "broffactivity", kUsage)) return 0;
  platform::ev_init(argc, argv);
  // The program name is left out: with argc 3, args holds argv[1] and argv[2].
  std::vector<std::string> args(argv + 1, argv + argc);
  // Stands between ev_init and ev_shutdown because the office code pumps events while it waits for
  // soffice; the status is kept so that the shutdown comes before the return.
  int status = office_run(args);
  platform::ev_shutdown();
  return status;
}
