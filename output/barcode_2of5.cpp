// 2 of 5 bar codes: Interleaved 2 of 5 (bars and spaces carry digits) and the bars-only form.
#include <string>

#include "output/barcode.h"

namespace output {

namespace {

// The standard 2 of 5 digit table, one wide-element mask per digit (bit 4 is the first).
constexpr unsigned char kDigits[10] = {0b00110, 0b10001, 0b01001, 0b11000, 0b00101,
                                       0b10100, 0b01100, 0b00011, 0b10010, 0b01010};

int digit_of(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Ends in a space, so that the first digit can begin with its bar.
void start(std::vector<BarElement>& out) {
  out.push_back({true, false});
  out.push_back({false, false});
  out.push_back({true, false});
  out.push_back({false, false});
}

// Begins with a bar because the digits end in a space; the wide bar, unlike the all-narrow start,
// shows a reader the direction.
void stop(std::vector<BarElement>& out) {
  out.push_back({true, true});
  out.push_back({false, false});
  out.push_back({true, false});
}

}  // namespace

std::vector<bool> bc_2of5_digit(int digit) {
  std::vector<bool> wide(5);
  unsigned mask = kDigits[digit >= 0 && digit <= 9 ? digit : 0];
  // Bit 4 comes out first: digit 1, mask 10001, gives wide, narrow, narrow, narrow, wide.
  for (int i = 0; i < 5; ++i) wide[i] = (mask >> (4 - i)) & 1;
  return wide;
}

std::vector<BarElement> bc_interleaved25(std::string_view text) {
  std::string digits = text.size() % 2 ? "0" + std::string(text) : std::string(text);
  std::vector<BarElement> out;
  start(out);
  // Empty text has no pair and leaves start and stop alone; size() - 1 would wrap there.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    std::vector<bool> bars = bc_2of5_digit(digit_of(digits[i]));
    std::vector<bool> spaces = bc_2of5_digit(digit_of(digits[i + 1]));
    // "7" becomes "07": the bars of 0 (nnwwn) woven with the spaces of 7 (nnnww) give nn nn wn ww
    // nw.
    for (int k = 0; k < 5; ++k) {
      out.push_back({true, bars[k]});
      out.push_back({false, spaces[k]});
    }
  }
  stop(out);
  return out;
}

std::vector<BarElement> bc_industrial25(std::string_view text) {
  std::vector<BarElement> out;
  start(out);
  // Nothing is paired, so an odd count needs no padding: two characters give 4 + 20 + 3 = 27
  // elements.
  for (char c : text) {
    std::vector<bool> bars = bc_2of5_digit(digit_of(c));
    for (int k = 0; k < 5; ++k) {
      out.push_back({true, bars[k]});
      out.push_back({false, false});
    }
  }
  stop(out);
  return out;
}

}  // namespace output
