// The table of the setup module.
#include "setup/setup_module.h"

#include "setup/main_window.h"

extern "C" const void* bm_backend_setup() {
  static const SetupModule table{sizeof(SetupModule), setup_run_main_window};
  return &table;
}
