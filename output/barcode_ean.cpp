// EAN-13 and EAN-8: digit patterns of the three sets, the first digit's parity and guards.
#include "output/barcode.h"

namespace output {

namespace {

// Set A (odd parity) patterns; set C is their complement and set B the reverse of set C.
constexpr const char* kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
// Parity of the left half of an EAN-13 by its first digit: "B" takes set B.
constexpr const char* kParity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                     "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

std::string set_c(int d) {
  std::string s = kSetA[d];
  for (char& c : s) c = c == '0' ? '1' : '0';
  return s;
}

std::string set_b(int d) {
  std::string s = set_c(d);
  return std::string(s.rbegin(), s.rend());
}

void add(EanPattern& p, const std::string& modules, bool guard) {
  p.modules += modules;
  p.guards.append(modules.size(), guard ? 'g' : '.');
}

}  // namespace

EanPattern bc_ean(std::string_view text) {
  EanPattern p;
  if (text.size() != 13 && text.size() != 8) return p;
  for (char c : text)
    if (c < '0' || c > '9') return p;
  bool ean13 = text.size() == 13;
  std::string_view left = ean13 ? text.substr(1, 6) : text.substr(0, 4);
  std::string_view right = ean13 ? text.substr(7, 6) : text.substr(4, 4);
  const char* parity = ean13 ? kParity[text[0] - '0'] : "AAAA";
  add(p, "101", true);
  for (size_t i = 0; i < left.size(); ++i) {
    int d = left[i] - '0';
    add(p, parity[i] == 'B' ? set_b(d) : std::string(kSetA[d]), false);
  }
  add(p, "01010", true);
  for (char c : right) add(p, set_c(c - '0'), false);
  add(p, "101", true);
  return p;
}

char bc_ean_check_digit(std::string_view digits) {
  // From the right, the digits weigh 3, 1, 3, 1, ...
  int sum = 0, weight = 3;
  for (size_t i = digits.size(); i-- > 0; weight = 4 - weight) sum += (digits[i] - '0') * weight;
  return char('0' + (10 - sum % 10) % 10);
}

EanText bc_ean_text(std::string_view text, std::string& out) {
  out = std::string(text);
  for (char c : text)
    if (c < '0' || c > '9') return EanText::kNotEan;
  if (text.size() == 12 || text.size() == 7) {
    out.push_back(bc_ean_check_digit(text));
    return EanText::kCheckAdded;
  }
  if (text.size() != 13 && text.size() != 8) return EanText::kNotEan;
  return bc_ean_check_digit(text.substr(0, text.size() - 1)) == text.back() ? EanText::kComplete : EanText::kCheckWrong;
}

}  // namespace output
