// Comparisons of the template conditions: mode and operator keywords, the comparison
// routine, and the wildcard and search-expression matchers behind it.
#pragma once
#include <string_view>

namespace engine {

enum class CmpMode { kCmpText = 0, kCmpNumeric = 1, kCmpModulus = 2 };

// Operator numbers (an unknown or empty keyword is CmpOperator::kCmpEqual).
enum class CmpOperator {
  kCmpEqual = 0,
  kCmpNotEqual = 1,
  kCmpGreater = 2,
  kCmpLess = 3,
  kCmpGreaterOrEqual = 4,
  kCmpLessOrEqual = 5,
  kCmpStartsWith = 6,
  kCmpEndsWith = 7,
  kCmpContains = 8,
  kCmpWildcard = 9,
  kCmpAdvanced = 10,
  kCmpEmpty = 11,
  kCmpNotEmpty = 12,
  kCmpEven = 13,
  kCmpOdd = 14,
  kCmpNever = 15,
  kCmpNotGreater = 22,
  kCmpNotLess = 23,
  kCmpNotGreaterOrEqual = 24,
  kCmpNotLessOrEqual = 25,
  kCmpNotStartsWith = 26,
  kCmpNotEndsWith = 27,
  kCmpNotContains = 28,
  kCmpNotWildcard = 29,
  kCmpNotAdvanced = 30,
};

// Keywords are matched as whole words without regard to case.
CmpMode cmp_mode(std::string_view keyword);
CmpOperator cmp_operator(std::string_view keyword);

// 1 when left op right holds under the mode, else 0.
int cmp_values(std::string_view left, std::string_view mode, std::string_view op, std::string_view right);
int cmp_values(std::string_view left, CmpMode mode, CmpOperator op, std::string_view right);
// 1 when the whole text matches the pattern ("*" any run, "?" one character).
int cmp_wildcard(std::string_view text, std::string_view pattern);
// 1 when the text satisfies the search expression (+required -excluded optional "phrases").
int cmp_search(std::string_view text, std::string_view expression);

}  // namespace engine
