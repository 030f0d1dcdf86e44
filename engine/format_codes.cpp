// The format-code engine: each code reshapes the top of a working value stack, by the rules
// of a dialect.
#include "engine/format_codes.h"

#include "app/context.h"
#include "engine/decimal_round.h"
#include "engine/value_stack.h"

using namespace core;

namespace engine {

namespace {

// Widths, positions and decimals beyond this make no sense for a field of at most 1000
// characters; the bound also keeps the working stack from overflowing on odd codes.
constexpr long kNumberMax = 1000;
constexpr int kWorkRows = 20;
constexpr int kWorkBody = 64000;

// The working stack and text buffers, made once for the context's run and reused.
struct FormatWork : ContextState {
  ValueStack* stack = vs_create(kWorkRows, kWorkBody);
  std::string number_text, switched;
  ~FormatWork() override { vs_release(stack); }
};

// The working stack, reset per value.
ValueStack* work_stack() {
  ValueStack* s = app().state<FormatWork>().stack;
  vs_reset(s);
  return s;
}

struct Code {
  char letter = 0;
  bool n_given = false;
  int n = 0;
  bool m_given = false;
  int m = 0;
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

// The code's numbers after its letter: n, then a point and m.
void read_numbers(const FormatDialect& dialect, std::string_view codes, size_t& i, Code& c) {
  if (i < codes.size() && is_digit(codes[i])) {
    c.n_given = true;
    c.n = int(read_digits(codes, i));
  } else if (dialect.bare_numbers_given) {
    c.n_given = !(i < codes.size() && codes[i] == '.');
  }
  if (i < codes.size() && codes[i] == '.') {
    ++i;
    if (i < codes.size() && is_digit(codes[i])) {
      c.m_given = true;
      c.m = int(read_digits(codes, i));
    } else if (dialect.bare_numbers_given) {
      c.m_given = true;
    }
  }
}

// Pops the top as a number.
double pop_number(const FormatDialect& dialect, ValueStack* s) {
  double x = vs_pop_number(s);
  if (!dialect.numbers_to_five_decimals) return x;
  vs_push_number(s, x);
  return vs_pop_number(s);
}

void push_number_text(ValueStack* s, double x, int decimals) {
  std::string& text = app().state<FormatWork>().number_text;
  decimal_round_text(x, decimals, text);
  vs_push_text(s, text);
}

void apply(const FormatDialect& dialect, const FormatField& field, ValueStack* s, const Code& c) {
  const int n = c.n, m = c.m;
  switch (c.letter) {
    case 'A':
      vs_set_length(s, n, char(c.m_given ? (m & 255) : 255));
      break;
    case 'B':
      // Aligning drops trailing blanks and control characters first (J too).
      vs_right_align(s, n, char(c.m_given ? (m & 255) : 255));
      break;
    case 'D': {
      double x = pop_number(dialect, s);
      if (x == 0)
        vs_push_text(s, "", 0, 0);
      else
        push_number_text(s, x, c.n_given ? n : field.decimals);
      break;
    }
    case 'F': {
      double x = pop_number(dialect, s);
      if (dialect.zero_f_empty && x == 0) {
        vs_push_text(s, "", 0, 0);
      } else {
        // Rounded here, so that the separators go into the digits as rounded.
        int decimals = c.m_given ? m : dialect.f_decimals;
        push_number_text(s, x, decimals);
        vs_thousands(s, c.n_given ? n : 0, decimals);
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
      // Without a length the value is left as it is; from beyond the end it is all blanks.
      if (c.m_given) vs_substring(s, n, m);
      break;
    case 'N': {
      double x = pop_number(dialect, s);
      if (x == 0) {
        vs_push_text(s, "", 0, 0);
      } else {
        push_number_text(s, x, c.m_given ? m : field.decimals);
        if (c.n_given && (!dialect.n_needs_width || n > 0)) vs_right_align(s, n, ' ');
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
      switch (n) {
        case 1:
          // Fitted to the field's width: a tab ends a shorter value, a longer one is cut.
          vs_trim_right(s);
          if (vs_top_length(s) < field.width) {
            vs_push_text(s, "\t", 1, 0);
            vs_join(s);
          } else if (vs_top_length(s) > field.width) {
            vs_set_length(s, field.width, ' ');
          }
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
        case 10:
          if (dialect.x10_rounds) push_number_text(s, pop_number(dialect, s), 0);
          break;
        case 21:
        case 22: {
          std::string& out = app().state<FormatWork>().switched;
          format_code128_switches(vs_top_view(s), out);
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

void format_code128_switches(std::string_view value, std::string& out) {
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

void format_codes_apply(const FormatDialect& dialect, const FormatField& field, std::string_view value,
                        std::string_view codes, std::string& out) {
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
    if (!open && !dialect.codes_after_close) continue;
    Code c;
    c.letter = letter;
    read_numbers(dialect, codes, i, c);
    if (letter == 'U' || (letter == 'X' && c.n == 3)) c.quoted = read_quoted(codes, i);
    // A value grown beyond what the working stack holds is left as it is.
    if (vs_body_free(s) < 3 * vs_top_length(s) + 3 * int(kNumberMax) + 400) break;
    apply(dialect, field, s, c);
  }
  if (open) vs_join(s);
  out.assign(vs_top_view(s));
}

}  // namespace engine
