// Comparison keywords, cmp_values, and the wildcard and search matchers.
#include "engine/compare.h"

#include <string>

#include "app/context.h"
#include "app/text.h"
#include "engine/value_stack.h"

using namespace core;

namespace engine {

namespace {

// The lowered texts of a comparison; kept in the context so their buffers are reused.
struct CompareScratch : ContextState {
  std::string left, right;
};

template <class T>
struct Keyword {
  const char* word;
  T value;
};

constexpr Keyword<CmpMode> kModes[] = {{"num", CmpMode::kCmpNumeric},
                                       {"modulus", CmpMode::kCmpModulus},
                                       {"today", CmpMode::kCmpText},
                                       {"time", CmpMode::kCmpText}};

constexpr Keyword<CmpOperator> kOperators[] = {
    {"equal", CmpOperator::kCmpEqual},
    {"equals", CmpOperator::kCmpEqual},
    {"notequal", CmpOperator::kCmpNotEqual},
    {"nequal", CmpOperator::kCmpNotEqual},
    {"greater", CmpOperator::kCmpGreater},
    {"less", CmpOperator::kCmpLess},
    {"lessthan", CmpOperator::kCmpLess},
    {"greaterorequal", CmpOperator::kCmpGreaterOrEqual},
    {"greater_or_equal", CmpOperator::kCmpGreaterOrEqual},
    {"lessorequal", CmpOperator::kCmpLessOrEqual},
    {"lessthan_or_equal", CmpOperator::kCmpLessOrEqual},
    {"startswith", CmpOperator::kCmpStartsWith},
    {"beginningwith", CmpOperator::kCmpStartsWith},
    {"endswith", CmpOperator::kCmpEndsWith},
    {"endingwith", CmpOperator::kCmpEndsWith},
    {"contains", CmpOperator::kCmpContains},
    {"containing", CmpOperator::kCmpContains},
    {"wildcard", CmpOperator::kCmpWildcard},
    {"advanced", CmpOperator::kCmpAdvanced},
    {"searching", CmpOperator::kCmpAdvanced},
    {"empty", CmpOperator::kCmpEmpty},
    {"notempty", CmpOperator::kCmpNotEmpty},
    {"nempty", CmpOperator::kCmpNotEmpty},
    {"even", CmpOperator::kCmpEven},
    {"odd", CmpOperator::kCmpOdd},
    {"encrypt0zx", CmpOperator::kCmpNever},
    {"notgreater", CmpOperator::kCmpNotGreater},
    {"ngreater", CmpOperator::kCmpNotGreater},
    {"notless", CmpOperator::kCmpNotLess},
    {"nlessthan", CmpOperator::kCmpNotLess},
    {"notgreaterorequal", CmpOperator::kCmpNotGreaterOrEqual},
    {"ngreater_or_equal", CmpOperator::kCmpNotGreaterOrEqual},
    {"notlessorequal", CmpOperator::kCmpNotLessOrEqual},
    {"nlessthan_or_equal", CmpOperator::kCmpNotLessOrEqual},
    {"notstartswith", CmpOperator::kCmpNotStartsWith},
    {"nbeginningwith", CmpOperator::kCmpNotStartsWith},
    {"notendswith", CmpOperator::kCmpNotEndsWith},
    {"nendingwith", CmpOperator::kCmpNotEndsWith},
    {"notcontains", CmpOperator::kCmpNotContains},
    {"ncontaining", CmpOperator::kCmpNotContains},
    {"notwildcard", CmpOperator::kCmpNotWildcard},
    {"notadvanced", CmpOperator::kCmpNotAdvanced},
    {"nsearching", CmpOperator::kCmpNotAdvanced},
};

// Only text is lowered, so table words must be lower case.
bool same_word(std::string_view text, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i)
    if (i >= text.size() || txt_lower_char((unsigned char)text[i]) != (unsigned char)word[i]) return false;
  // Rejects longer text: "equals" against "equal" stops at i = 5 with size 6.
  return i == text.size();
}

template <class T, size_t N>
T lookup(std::string_view keyword, const Keyword<T> (&table)[N], T otherwise) {
  for (const Keyword<T>& k : table)
    if (same_word(keyword, k.word)) return k.value;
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

bool text_compare(std::string_view a, CmpOperator op, std::string_view b) {
  switch (op) {
    case CmpOperator::kCmpEqual:
      return a == b;
    case CmpOperator::kCmpNotEqual:
      return a != b;
    case CmpOperator::kCmpGreater:
      return order(a, b) > 0;
    case CmpOperator::kCmpLess:
      return order(a, b) < 0;
    case CmpOperator::kCmpGreaterOrEqual:
      return order(a, b) >= 0;
    case CmpOperator::kCmpLessOrEqual:
      return order(a, b) <= 0;
    case CmpOperator::kCmpStartsWith:
      return a.substr(0, b.size()) == b;
    case CmpOperator::kCmpEndsWith:
      return a.size() >= b.size() && a.substr(a.size() - b.size()) == b;
    case CmpOperator::kCmpContains:
      return a.find(b) != std::string_view::npos;
    case CmpOperator::kCmpWildcard:
      return cmp_wildcard(a, b) != 0;
    case CmpOperator::kCmpAdvanced:
      return cmp_search(a, b) != 0;
    case CmpOperator::kCmpEmpty:
      return a.empty();
    case CmpOperator::kCmpNotEmpty:
      return !a.empty();
    case CmpOperator::kCmpEven:
      return txt_to_long(a) % 2 == 0;
    case CmpOperator::kCmpOdd:
      return txt_to_long(a) % 2 != 0;
    case CmpOperator::kCmpNever:
      return false;
    case CmpOperator::kCmpNotGreater:
      return !(order(a, b) > 0);
    case CmpOperator::kCmpNotLess:
      return !(order(a, b) < 0);
    case CmpOperator::kCmpNotGreaterOrEqual:
      return !(order(a, b) >= 0);
    case CmpOperator::kCmpNotLessOrEqual:
      return !(order(a, b) <= 0);
    case CmpOperator::kCmpNotStartsWith:
      return !text_compare(a, CmpOperator::kCmpStartsWith, b);
    case CmpOperator::kCmpNotEndsWith:
      return !text_compare(a, CmpOperator::kCmpEndsWith, b);
    case CmpOperator::kCmpNotContains:
      return !text_compare(a, CmpOperator::kCmpContains, b);
    case CmpOperator::kCmpNotWildcard:
      return !text_compare(a, CmpOperator::kCmpWildcard, b);
    case CmpOperator::kCmpNotAdvanced:
      return !text_compare(a, CmpOperator::kCmpAdvanced, b);
    default:
      return a == b;
  }
}

bool numeric_operator(CmpOperator op) {
  const int n = int(op);
  return (n >= 0 && n <= 5) || (n >= 22 && n <= 25);
}

bool numeric_compare(double a, CmpOperator op, double b) {
  switch (op) {
    case CmpOperator::kCmpEqual:
      return a == b;
    case CmpOperator::kCmpNotEqual:
      return a != b;
    case CmpOperator::kCmpGreater:
      return a > b;
    case CmpOperator::kCmpLess:
      return a < b;
    case CmpOperator::kCmpGreaterOrEqual:
      return a >= b;
    case CmpOperator::kCmpLessOrEqual:
      return a <= b;
    case CmpOperator::kCmpNotGreater:
      return !(a > b);
    case CmpOperator::kCmpNotLess:
      return !(a < b);
    case CmpOperator::kCmpNotGreaterOrEqual:
      return !(a >= b);
    default:
      return !(a <= b);
  }
}

}  // namespace

CmpMode cmp_mode(std::string_view keyword) { return lookup(keyword, kModes, CmpMode::kCmpText); }

CmpOperator cmp_operator(std::string_view keyword) { return lookup(keyword, kOperators, CmpOperator::kCmpEqual); }

int cmp_values(std::string_view left, std::string_view mode, std::string_view op, std::string_view right) {
  return cmp_values(left, cmp_mode(mode), cmp_operator(op), right);
}

int cmp_values(std::string_view left, CmpMode mode, CmpOperator op, std::string_view right) {
  if (op == CmpOperator::kCmpNever) return 0;
  if (mode == CmpMode::kCmpNumeric && numeric_operator(op))
    return numeric_compare(vs_read_number(left), op, vs_read_number(right)) ? 1 : 0;
  if (mode == CmpMode::kCmpModulus) {
    // The operator's number is the divisor: a mod n = b; a divisor of 0 (equal and every
    // unknown keyword) gives false instead of dividing by zero.
    const int divisor = int(op);
    if (divisor == 0) return 0;
    return txt_to_long(left) % divisor == txt_to_long(right) ? 1 : 0;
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
    // A "*" in the pattern is kept out of the literal test, so a "*" in the text cannot use it up
    // as an ordinary character.
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t]))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // Lets the last "*" take one more character and retries. For "abcbd" and "a*bd", the try at
      // the first "b" fails on "c", and the one at the second "b" succeeds.
      p = star + 1;
      t = ++resume;
    } else {
      return 0;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match an empty run; anything else left in the pattern means failure. An empty
  // pattern matches only empty text.
  return p == pattern.size() ? 1 : 0;
}

int cmp_search(std::string_view text, std::string_view expression) {
  constexpr size_t kWordMax = 1000;
  std::string word;
  char mark = 0;  // '+' required, '-' excluded, 0 optional
  bool in_word = false, in_phrase = false, failed = false;
  bool any_optional = false, optional_found = false;

  // Settles the pending term by substring search, so "red" is also found in "hundred".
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
      // The mark is cleared only once a term has used it, so it survives a space or opening quote:
      // "+ red" still requires "red".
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
      // A sign ends a word even without a space: "well-known" is optional "well" and excluded
      // "known".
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
  // The last term has no delimiter after it, and an unclosed phrase is judged here too.
  if (!failed) judge();
  if (failed) return 0;
  // Required terms do not replace optional ones: "+red blue" fails on "red car". Without optional
  // terms, as in an empty expression, the result is 1.
  return !any_optional || optional_found ? 1 : 0;
}

}  // namespace engine
