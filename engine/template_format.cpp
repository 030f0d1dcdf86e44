// Format codes: each code reshapes the top of a working value stack.
#include "engine/template_format.h"

#include "engine/decimal_round.h"
#include "engine/value_stack.h"

namespace {

// Widths, positions and decimals beyond this make no sense for a field of at most 1000
// characters; the bound also keeps the working stack from overflowing on odd codes.
constexpr long kNumberMax = 1000;
constexpr int kWorkRows = 20;
constexpr int kWorkBody = 64000;

// The working stack is made once and reset per value instead of per formatted value.
ValueStack* work_stack() {
  static thread_local struct Holder {
    ValueStack* s = vs_create(kWorkRows, kWorkBody);
    ~Holder() { vs_release(s); }
  } holder;
  vs_reset(holder.s);
  return holder.s;
}

struct Code {
  char letter = 0;
  bool n_given = false;
  long n = 0;
  bool m_given = false;
  long m = 0;
  std::string_view quoted;  // U and X3
};

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

long read_digits(std::string_view s, size_t& i) {
  long v = 0;
  while (i < s.size() && is_digit(s[i])) {
    if (v < kNumberMax) v = v * 10 + (s[i] - '0');
    ++i;
  }
  return v > kNumberMax ? kNumberMax : v;
}

std::string_view read_quoted(std::string_view s, size_t& i) {
  if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return {};
  char q = s[i++];
  size_t start = i;
  while (i < s.size() && s[i] != q) ++i;
  std::string_view text = s.substr(start, i - start);
  if (i < s.size()) ++i;
  return text;
}

// Reads the top as a number kept to five decimals.
double top_number(ValueStack* s) {
  double x = vs_pop_number(s);
  vs_push_number(s, x);
  return vs_pop_number(s);
}

void push_number_text(ValueStack* s, double x, int decimals) {
  static thread_local std::string text;
  decimal_round_text(x, decimals, text);
  vs_push_text(s, text);
}

void apply(ValueStack* s, const Code& c) {
  int n = int(c.n), m = int(c.m);
  switch (c.letter) {
    case 'A':
      vs_set_length(s, n, char(c.m_given ? (m & 255) : 255));
      break;
    case 'B':
      vs_right_align(s, n, char(c.m_given ? (m & 255) : 255));
      break;
    case 'D': {
      double x = top_number(s);
      if (x == 0)
        vs_push_text(s, "", 0, 0);
      else
        push_number_text(s, x, c.n_given ? n : 2);
      break;
    }
    case 'F': {
      double x = top_number(s);
      if (x == 0) {
        vs_push_text(s, "", 0, 0);
      } else {
        // Rounded here, so that the separators go into the digits as rounded.
        push_number_text(s, x, c.m_given ? m : -1);
        vs_thousands(s, c.n_given ? n : 0, c.m_given ? m : -1);
      }
      break;
    }
    case 'G':
      vs_lower(s);
      break;
    case 'H':
      vs_keep_last(s, n);
      break;
    case 'J':
      vs_right_align(s, n, ' ');
      break;
    case 'K':
      vs_remove_char(s, char(n & 255));
      break;
    case 'L':
      vs_set_length(s, n, ' ');
      break;
    case 'M':
      if (c.m_given) vs_substring(s, n, m);
      break;
    case 'N': {
      double x = top_number(s);
      if (x == 0) {
        vs_push_text(s, "", 0, 0);
      } else {
        push_number_text(s, x, c.m_given ? m : 2);
        if (c.n_given) vs_right_align(s, n, ' ');
      }
      break;
    }
    case 'P':
      vs_digits_only(s);
      break;
    case 'R':
      vs_from(s, n);
      break;
    case 'S':
      vs_trim_left(s);
      break;
    case 'T':
      vs_trim_right(s);
      break;
    case 'U':
      vs_mask(s, c.quoted);
      break;
    case 'V':
      vs_upper(s);
      break;
    case 'X':
      switch (c.n) {
        case 1:
          vs_trim_right(s);
          vs_push_text(s, "\t", 1, 0);
          vs_join(s);
          break;
        case 2:
          vs_label_escape(s);
          break;
        case 3:
          vs_empty_if_equal(s, c.quoted);
          break;
        case 4:
          vs_replace_char(s, '.', ',');
          break;
        case 21:
        case 22: {
          static thread_local std::string out;
          tpl_code128_switches(vs_top_view(s), out);
          vs_pop(s);
          vs_push_text(s, out);
          break;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void tpl_code128_switches(std::string_view value, std::string& out) {
  out.assign(value);
  if (value.size() < 3 || value.size() > 99) return;
  out.clear();
  size_t i = 0;
  while (i < value.size()) {
    if (!is_digit(value[i])) {
      out.push_back(value[i++]);
      continue;
    }
    size_t start = i;
    while (i < value.size() && is_digit(value[i])) ++i;
    std::string_view run = value.substr(start, i - start);
    bool final_run = i == value.size();
    if (run.size() > (final_run ? 3u : 5u)) {
      // An odd run leaves its first digit in front, so the switched part pairs up.
      if (run.size() % 2) {
        out.push_back(run[0]);
        run.remove_prefix(1);
      }
      out += ">5";
      out += run;
      if (!final_run) out += ">6";
    } else {
      out += run;
    }
  }
}

void tpl_format(std::string_view value, std::string_view codes, std::string& out) {
  ValueStack* s = work_stack();
  if (codes.substr(0, 2) == "^F") codes.remove_prefix(2);
  vs_push_text(s, "", 0, 0);  // the result
  vs_push_text(s, value);     // the open piece
  bool open = true;
  size_t i = 0;
  while (i < codes.size()) {
    char letter = codes[i++];
    if (letter == ',') break;
    if (letter == '&') {
      if (open) vs_join(s);
      vs_push_text(s, value);
      open = true;
      continue;
    }
    if (letter == '=') {
      if (open) vs_join(s);
      open = false;
      continue;
    }
    if (letter < 'A' || letter > 'X') continue;
    Code c;
    c.letter = letter;
    if (i < codes.size() && is_digit(codes[i])) {
      c.n_given = true;
      c.n = read_digits(codes, i);
    } else {
      // No digits: n is 0, unless a point follows directly (then n is not given).
      c.n_given = !(i < codes.size() && codes[i] == '.');
    }
    if (i < codes.size() && codes[i] == '.') {
      ++i;
      c.m_given = true;
      c.m = read_digits(codes, i);
    }
    if (letter == 'U' || (letter == 'X' && c.n == 3)) c.quoted = read_quoted(codes, i);
    // A value grown beyond what the working stack holds is left as it is.
    if (vs_body_free(s) < 3 * vs_top_length(s) + 3 * int(kNumberMax) + 400) break;
    apply(s, c);
  }
  if (open) vs_join(s);
  out.assign(vs_top_view(s));
}
