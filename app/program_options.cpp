// The standard options of the programs.
#include "app/program_options.h"

#include <cstdio>
#include <cstring>

#ifndef BM_VERSION
#define BM_VERSION "0"
#endif

namespace core {

// Scans the arguments in order and lets the first exact match decide, so "--version --help" prints
// the version alone; the flush pushes the answer out before returning true.
bool program_standard_option(int argc, char** argv, const char* name, const char* usage) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", name, BM_VERSION);
    } else {
      continue;
    }
    std::fflush(stdout);
    return true;
  }
  return false;
}

}  // namespace core
