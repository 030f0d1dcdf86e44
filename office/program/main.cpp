// Entry point of broffactivity: the application object, then the one pass of the run.
#include <string>
#include <vector>

#include "office/office_run.h"
#include "platform/events.h"

int main(int argc, char** argv) {
  platform::ev_init(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = office_run(args);
  platform::ev_shutdown();
  return status;
}
