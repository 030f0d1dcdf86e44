// What the setup module (brindlemarch-setup.so) does for the program: the main window.
#pragma once

namespace setup {

struct SetupModule {
  static constexpr const char* kModule = "setup";
  static constexpr const char* kEntry = "bm_setup";
  // Shows the main window and runs the loop until it closes.
  virtual int run_main_window() = 0;

 protected:
  ~SetupModule() = default;  // the module keeps its object for the life of the process
};

}  // namespace setup
