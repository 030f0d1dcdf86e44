// The object of the setup module.
#include "setup/setup_module.h"

#include "setup/main_window.h"

namespace {
class MainWindowModule final : public SetupModule {
 public:
  int run_main_window() override { return setup_run_main_window(); }
};
}  // namespace

// The module's one object, for the process: it keeps nothing of a run.
extern "C" SetupModule* bm_setup() {
  static MainWindowModule setup;
  return &setup;
}
