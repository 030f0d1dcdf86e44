// Code 128: set selection, symbol values with shifts and switches, check symbol and modules.
#include "output/barcode.h"

namespace output {

namespace {

// Element widths of the 107 symbols (checked against ISO/IEC 15417: each symbol is 11
// modules, the stop 13, and its bars cover an even number of modules).
constexpr const char* kWidths[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211",  "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",  "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113",  "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113",  "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",  "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112",  "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112",  "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",  "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

enum class Set { kA, kB, kC };

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

size_t digit_run(std::string_view t, size_t i) {
  size_t n = 0;
  while (i + n < t.size() && is_digit(static_cast<unsigned char>(t[i + n]))) ++n;
  return n;
}

// The start set when no mode forces one.
Set choose_start(std::string_view t) {
  if (t.size() >= 4 && digit_run(t, 0) >= 4) return Set::kC;
  for (unsigned char c : t) {
    if (c < 32 || c >= 128) return Set::kA;
    if (c >= 'a') return Set::kB;
  }
  return Set::kB;
}

// Value of a character in set A or B (after the low seven bits have been taken).
int value_in(Set set, unsigned char c) {
  if (set == Set::kA) return c < 32 ? c + 64 : c - 32;
  return c - 32;
}

}  // namespace

std::string_view bc_code128_widths(int value) {
  if (value < 0 || value > kC128Stop) return {};
  return kWidths[value];
}

std::vector<int> bc_code128_symbols(std::string_view text, int mode, bool fnc1) {
  Set set = mode == 10 ? Set::kA : mode == 11 ? Set::kB : mode == 12 ? Set::kC : choose_start(text);
  std::vector<int> out;
  out.push_back(set == Set::kA ? kC128StartA : set == Set::kB ? kC128StartB : kC128StartC);
  if (fnc1) out.push_back(kC128Fnc1);
  size_t i = 0;
  while (i < text.size()) {
    if (set == Set::kC) {
      if (i + 1 < text.size() && is_digit(text[i]) && is_digit(text[i + 1])) {
        out.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
        i += 2;
        continue;
      }
      out.push_back(kC128CodeB);
      set = Set::kB;
      // The character that did not pair is sent in B, without a check for a digit run.
      unsigned char c = static_cast<unsigned char>(text[i]) & 0x7F;
      if (c < 32) out.push_back(kC128Shift);
      out.push_back(value_in(c < 32 ? Set::kA : Set::kB, c));
      ++i;
      continue;
    } else if (i == 0 || !is_digit(text[i - 1])) {
      // A digit run is judged once, at its first digit, as a whole.
      size_t run = digit_run(text, i);
      if (run > 5 || (run == 4 && i + run == text.size())) {
        out.push_back(kC128CodeC);
        set = Set::kC;
        continue;
      }
    }
    unsigned char c = static_cast<unsigned char>(text[i]) & 0x7F;
    if (set == Set::kA && c > 95) {
      out.push_back(kC128Shift);
      out.push_back(value_in(Set::kB, c));
    } else if (set == Set::kB && c < 32) {
      out.push_back(kC128Shift);
      out.push_back(value_in(Set::kA, c));
    } else {
      out.push_back(value_in(set, c));
    }
    ++i;
  }
  long sum = out[0];
  for (size_t k = 1; k < out.size(); ++k) sum += long(out[k]) * long(k);
  out.push_back(int(sum % 103));
  out.push_back(kC128Stop);
  return out;
}

std::string bc_code128_modules(const std::vector<int>& symbols) {
  std::string out;
  for (int v : symbols) {
    std::string_view w = bc_code128_widths(v);
    for (size_t k = 0; k < w.size(); ++k) out.append(size_t(w[k] - '0'), k % 2 == 0 ? '1' : '0');
  }
  return out;
}

}  // namespace output
