// What the setup module (brindlemarch-setup.so) does for the program: the main window.
#pragma once

struct SetupModule {
  unsigned size = sizeof(SetupModule);
  // Shows the main window and runs the loop until it closes.
  int (*run_main_window)();
};
