// bmtool merge: not built yet.
#include <cstdio>

#include "tools/bmtool/bmtool.h"

int bmtool_merge(const ToolOptions&, const std::vector<std::string>&) {
  std::fprintf(stderr, "bmtool: 'merge' is not available in this build\n");
  return 2;
}
