// bmtool table: not built yet.
#include <cstdio>

#include "tools/bmtool/bmtool.h"

int bmtool_table(const ToolOptions&, const std::vector<std::string>&) {
  std::fprintf(stderr, "bmtool: 'table' is not available in this build\n");
  return 2;
}
