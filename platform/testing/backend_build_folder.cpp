// Linked into test programs, benchmarks and fuzzing harnesses only: they run from folders of
// the build that hold no modules, so they are told the build's module folder. The programs
// of an installation never hold this file.
#include "platform/backend.h"

#ifndef BM_BACKEND_DIR
#error "BM_BACKEND_DIR names the build's module folder"
#endif

namespace {
[[maybe_unused]] const bool g_told = [] {
  platform::backend_set_build_folder(BM_BACKEND_DIR);
  return true;
}();
}  // namespace
