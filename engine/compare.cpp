// Comparison keywords, cmp_values, and the wildcard and search matchers.
#include "engine/compare.h"

#include <string>

#include "app/context.h"
#include "app/text.h"
#include "engine/value_stack.h"

namespace {

// The lowered texts of a comparison; kept in the context so their buffers are reused.
struct CompareScratch : ContextState {
  std::string left, right;
};

struct Keyword {
  const char* word;
  int number;
};

constexpr Keyword kModes[] = {{"num", kCmpNumeric}, {"modulus", kCmpModulus}, {"today", kCmpText}, {"time", kCmpText}};

constexpr Keyword kOperators[] = {
    {"equal", 0},
    {"equals", 0},
    {"notequal", 1},
    {"nequal", 1},
    {"greater", 2},
    {"less", 3},
    {"lessthan", 3},
    {"greaterorequal", 4},
    {"greater_or_equal", 4},
    {"lessorequal", 5},
    {"lessthan_or_equal", 5},
    {"startswith", 6},
    {"beginningwith", 6},
    {"endswith", 7},
    {"endingwith", 7},
    {"contains", 8},
    {"containing", 8},
    {"wildcard", 9},
    {"advanced", 10},
    {"searching", 10},
    {"empty", 11},
    {"notempty", 12},
    {"nempty", 12},
    {"even", 13},
    {"odd", 14},
    {"encrypt0zx", 15},
    {"notgreater", 22},
    {"ngreater", 22},
    {"notless", 23},
    {"nlessthan", 23},
    {"notgreaterorequal", 24},
    {"ngreater_or_equal", 24},
    {"notlessorequal", 25},
    {"nlessthan_or_equal", 25},
    {"notstartswith", 26},
    {"nbeginningwith", 26},
    {"notendswith", 27},
    {"nendingwith", 27},
    {"notcontains", 28},
    {"ncontaining", 28},
    {"notwildcard", 29},
    {"notadvanced", 30},
    {"nsearching", 30},
};

bool same_word(std::string_view text, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i)
    if (i >= text.size() || txt_lower_char((unsigned char)text[i]) != (unsigned char)word[i]) return false;
  return i == text.size();
}

template <size_t N>
int lookup(std::string_view keyword, const Keyword (&table)[N], int otherwise) {
  for (const Keyword& k : table)
    if (same_word(keyword, k.word)) return k.number;
  return otherwise;
}

void lowered(std::string_view text, std::string& out) {
  out.assign(text);
  txt_lower(out);
}

// Byte order of unsigned bytes, a prefix sorting first.
int order(std::string_view a, std::string_view b) {
  int c = a.compare(b);  // char_traits<char>::compare works on unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool text_compare(std::string_view a, int op, std::string_view b) {
  switch (op) {
    case kCmpEqual:
      return a == b;
    case kCmpNotEqual:
      return a != b;
    case kCmpGreater:
      return order(a, b) > 0;
    case kCmpLess:
      return order(a, b) < 0;
    case kCmpGreaterOrEqual:
      return order(a, b) >= 0;
    case kCmpLessOrEqual:
      return order(a, b) <= 0;
    case kCmpStartsWith:
      return a.substr(0, b.size()) == b;
    case kCmpEndsWith:
      return a.size() >= b.size() && a.substr(a.size() - b.size()) == b;
    case kCmpContains:
      return a.find(b) != std::string_view::npos;
    case kCmpWildcard:
      return cmp_wildcard(a, b) != 0;
    case kCmpAdvanced:
      return cmp_search(a, b) != 0;
    case kCmpEmpty:
      return a.empty();
    case kCmpNotEmpty:
      return !a.empty();
    case kCmpEven:
      return txt_to_long(a) % 2 == 0;
    case kCmpOdd:
      return txt_to_long(a) % 2 != 0;
    case kCmpNever:
      return false;
    case kCmpNotGreater:
      return !(order(a, b) > 0);
    case kCmpNotLess:
      return !(order(a, b) < 0);
    case kCmpNotGreaterOrEqual:
      return !(order(a, b) >= 0);
    case kCmpNotLessOrEqual:
      return !(order(a, b) <= 0);
    case kCmpNotStartsWith:
      return !text_compare(a, kCmpStartsWith, b);
    case kCmpNotEndsWith:
      return !text_compare(a, kCmpEndsWith, b);
    case kCmpNotContains:
      return !text_compare(a, kCmpContains, b);
    case kCmpNotWildcard:
      return !text_compare(a, kCmpWildcard, b);
    case kCmpNotAdvanced:
      return !text_compare(a, kCmpAdvanced, b);
    default:
      return a == b;
  }
}

bool numeric_operator(int op) { return (op >= 0 && op <= 5) || (op >= 22 && op <= 25); }

bool numeric_compare(double a, int op, double b) {
  switch (op) {
    case kCmpEqual:
      return a == b;
    case kCmpNotEqual:
      return a != b;
    case kCmpGreater:
      return a > b;
    case kCmpLess:
      return a < b;
    case kCmpGreaterOrEqual:
      return a >= b;
    case kCmpLessOrEqual:
      return a <= b;
    case kCmpNotGreater:
      return !(a > b);
    case kCmpNotLess:
      return !(a < b);
    case kCmpNotGreaterOrEqual:
      return !(a >= b);
    default:
      return !(a <= b);
  }
}

}  // namespace

int cmp_mode(std::string_view keyword) { return lookup(keyword, kModes, kCmpText); }

int cmp_operator(std::string_view keyword) { return lookup(keyword, kOperators, kCmpEqual); }

int cmp_values(std::string_view left, std::string_view mode, std::string_view op, std::string_view right) {
  return cmp_values(left, cmp_mode(mode), cmp_operator(op), right);
}

int cmp_values(std::string_view left, int mode, int op, std::string_view right) {
  if (op == kCmpNever) return 0;
  if (mode == kCmpNumeric && numeric_operator(op))
    return numeric_compare(vs_read_number(left), op, vs_read_number(right)) ? 1 : 0;
  if (mode == kCmpModulus) {
    // The operator's number is the divisor: a mod n = b; a divisor of 0 (equal and every
    // unknown keyword) gives false instead of dividing by zero.
    if (op == 0) return 0;
    return txt_to_long(left) % op == txt_to_long(right) ? 1 : 0;
  }
  CompareScratch& scratch = app().state<CompareScratch>();
  std::string& a = scratch.left;
  std::string& b = scratch.right;
  lowered(left, a);
  lowered(right, b);
  return text_compare(a, op, b) ? 1 : 0;
}

int cmp_wildcard(std::string_view text, std::string_view pattern) {
  // Greedy match with one backtrack point: the last "*" seen.
  size_t t = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t]))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return 0;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size() ? 1 : 0;
}

int cmp_search(std::string_view text, std::string_view expression) {
  constexpr size_t kWordMax = 1000;
  std::string word;
  char mark = 0;  // '+' required, '-' excluded, 0 optional
  bool in_word = false, in_phrase = false, failed = false;
  bool any_optional = false, optional_found = false;

  auto judge = [&]() {
    if (in_word || in_phrase) {
      bool occurs = text.find(word) != std::string_view::npos;
      if (mark == '+' && !occurs)
        failed = true;
      else if (mark == '-' && occurs)
        failed = true;
      else if (mark == 0) {
        any_optional = true;
        optional_found = optional_found || occurs;
      }
      mark = 0;
    }
    word.clear();
    in_word = in_phrase = false;
  };

  for (size_t i = 0; i < expression.size() && !failed; ++i) {
    char c = expression[i];
    if (in_phrase) {
      if (c == '"')
        judge();
      else if (word.size() < kWordMax)
        word.push_back(c);
      continue;
    }
    if (c == ' ') {
      judge();
    } else if (c == '+' || c == '-') {
      judge();
      mark = c;
    } else if (c == '"') {
      judge();
      in_phrase = true;
    } else {
      in_word = true;
      if (word.size() < kWordMax) word.push_back(c);
    }
  }
  if (!failed) judge();
  if (failed) return 0;
  return !any_optional || optional_found ? 1 : 0;
}
