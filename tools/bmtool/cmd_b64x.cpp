// bmtool b64x: vbase64x encoding and decoding from standard input to standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "store/codecs.h"
#include "tools/bmtool/bmtool.h"

using namespace store;

namespace {
int usage() {
  std::fprintf(stderr, "usage: bmtool b64x encode|decode [--options N]   (N: 1 one line, 2 run compression)\n");
  return 2;
}

// Collects all of standard input in blocks of up to 64 KB. The byte count from fread goes to
// append, so zero bytes in the data are kept.
std::string read_stdin() {
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) data.append(buf, n);
  return data;
}
}  // namespace

int bmtool_b64x(const ToolOptions&, const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string& dir = args[0];
  if (dir != "encode" && dir != "decode") return usage();
  int options = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    // A trailing --options without a value fails this test and ends in the usage text.
    if (args[i] == "--options" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (v.size() != 1 || v[0] < '0' || v[0] > '3') {
        std::fprintf(stderr, "bmtool: --options takes 0 to 3, not '%s'\n", v.c_str());
        return 2;
      }
      options = v[0] - '0';
    } else {
      return usage();
    }
  }
  // Input is read only once the whole command line is accepted, so a wrong option is reported
  // without waiting for data.
  std::string in = read_stdin();
  std::string out = dir == "encode" ? b64x_encode(options, in) : b64x_decode(options, in);
  // An empty result counts as written, since zero bytes asked for equal zero bytes done.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) {
    std::fprintf(stderr, "bmtool: could not write the output\n");
    return 1;
  }
  return 0;
}
