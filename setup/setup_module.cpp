// The object of the setup module.
#include "setup/setup_module.h"

#include "setup/main_window.h"

namespace setup {

namespace {
class MainWindowModule final : public SetupModule {
 public:
  int run_main_window() override { return setup_run_main_window(); }
};
}  // namespace

}  // namespace setup

// The module's one object, for the process: it keeps nothing of a run.
extern "C" setup::SetupModule* bm_setup() {
  static setup::MainWindowModule setup;
  return &setup;
}
