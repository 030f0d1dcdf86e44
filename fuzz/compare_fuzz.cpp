// Fuzzes the template comparisons: cmp_values (keyword and number forms), cmp_wildcard and
// cmp_search on texts split from the input at zero bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/compare.h"
#include "support/fuzz_support.h"

using namespace engine;

namespace {

std::vector<std::string_view> fields(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string_view> out;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (out.size() + 1 < count) {
    size_t cut = rest.find('\0');
    if (cut == std::string_view::npos) break;
    out.push_back(rest.substr(0, cut));
    rest.remove_prefix(cut + 1);
  }
  out.push_back(rest);
  while (out.size() < count) out.emplace_back();
  return out;
}

void check_result(int r) {
  if (r != 0 && r != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  // left \0 mode \0 operator \0 right
  auto f = fields(data, size, 4);
  check_result(cmp_values(f[0], f[1], f[2], f[3]));
  int mode = size ? data[0] % 3 : 0;
  static constexpr int kOps[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                 13, 14, 15, 22, 23, 24, 25, 26, 27, 28, 29, 30};
  int op = kOps[(size > 1 ? data[1] : 0) % (sizeof kOps / sizeof kOps[0])];
  check_result(cmp_values(f[0], CmpMode(mode), CmpOperator(op), f[3]));
  check_result(cmp_wildcard(f[0], f[3]));
  check_result(cmp_search(f[0], f[3]));
  // The keyword lookups must give a known number.
  int m = int(cmp_mode(f[1]));
  if (m < 0 || m > 2) std::abort();
  return 0;
}
