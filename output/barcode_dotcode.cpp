// The dot code: columns of dots read from groups of the text's "B" characters.
#include "output/barcode.h"

namespace output {

std::vector<DotCell> bc_dotcode(std::string_view text) {
  std::vector<DotCell> dots;
  if (text.size() < 24 || text.size() > 63) return dots;
  int columns = int(text.size() / 8);
  int x = 0;
  for (int f = 0; f < columns; ++f, ++x) {
    // Characters 4f to 4f+7 from the bottom up, one pitch apart, then the top dot.
    for (int k = 0; k < 8; ++k)
      if (text[size_t(4 * f + k)] == 'B') dots.push_back({x, k});
    dots.push_back({x, 8});
    if (f == 1) {
      ++x;
      for (int k = 0; k < 8; ++k) dots.push_back({x, k});
    }
  }
  return dots;
}

}  // namespace output
