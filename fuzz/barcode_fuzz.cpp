// Fuzzes the program's own bar codes: every symbology takes any text and gives a well-formed
// pattern (Code 128 symbol values in range from a start to the stop, modules of bars and
// spaces only, EAN patterns of their fixed lengths).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/barcode.h"
#include "support/fuzz_support.h"

using namespace output;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  if (size == 0) return 0;
  static constexpr int kModes[] = {0, 10, 11, 12};
  const int mode = kModes[data[0] & 3];
  const bool fnc1 = data[0] & 4;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<int> symbols = bc_code128_symbols(text, mode, fnc1);
  if (!symbols.empty()) {
    require(symbols.front() >= kC128StartA && symbols.front() <= kC128StartC);
    require(symbols.back() == kC128Stop);
    for (int v : symbols) require(v >= 0 && v <= kC128Stop && !bc_code128_widths(v).empty());
    for (char c : bc_code128_modules(symbols)) require(c == '0' || c == '1');
  }
  bc_interleaved25(text);
  bc_industrial25(text);
  std::vector<BarElement> c39 = bc_code39(text);
  require(c39.empty() || c39.size() >= 2 * 9);
  // Code 39 draws exactly the texts it does not refuse.
  require(c39.empty() == (bc_code39_refused(text) != std::string_view::npos));
  // An EAN text that is complete, or made complete, has its pattern.
  std::string carried;
  EanText kind = bc_ean_text(text, carried);
  if (kind == EanText::kComplete || kind == EanText::kCheckAdded) require(!bc_ean(carried).modules.empty());
  EanPattern ean = bc_ean(text);
  require(ean.modules.size() == ean.guards.size());
  require(ean.modules.empty() || ean.modules.size() == 95 || ean.modules.size() == 67);
  for (const DotCell& cell : bc_dotcode(text)) require(cell.column >= 0 && cell.level >= 0);
  return 0;
}
