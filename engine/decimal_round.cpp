// Decimal rounding of format codes: the shortest decimal form of a value, rounded on its digits.
#include "engine/decimal_round.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/value_stack.h"

namespace engine {

void decimal_round_text(double x, int decimals, std::string& out) {
  const int places = decimals >= 0 ? decimals : 6;
  // The shortest digits that read back as x are the value as it was written.
  char buf[512];
  auto r = std::isfinite(x) ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed)
                            : std::to_chars_result{buf, std::errc::value_too_large};
  if (r.ec != std::errc()) {
    vs_double_text(x, decimals, out);
    return;
  }
  std::string_view text(buf, size_t(r.ptr - buf));
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  size_t point = text.find('.');
  std::string digits(text.substr(0, point));  // the integer part, then the kept decimals
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const size_t whole = digits.size();
  bool up = fraction.size() > size_t(places) && fraction[size_t(places)] >= '5';
  digits.append(fraction.substr(0, std::min(fraction.size(), size_t(places))));
  digits.append(size_t(places) - (digits.size() - whole), '0');
  size_t int_len = whole;
  if (up) {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++int_len;
    } else {
      ++digits[i - 1];
    }
  }
  out.clear();
  if (negative) out.push_back('-');
  out.append(digits, 0, int_len);
  if (places > 0) {
    out.push_back('.');
    out.append(digits, int_len, std::string::npos);
  }
  if (decimals < 0 && places > 0) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
}

}  // namespace engine
