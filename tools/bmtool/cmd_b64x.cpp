// bmtool b64x: not built yet.
#include <cstdio>

#include "tools/bmtool/bmtool.h"

int bmtool_b64x(const ToolOptions&, const std::vector<std::string>&) {
  std::fprintf(stderr, "bmtool: 'b64x' is not available in this build\n");
  return 2;
}
