// Comparisons: every operator keyword in text and numeric mode, modulus mode, wildcard
// patterns and search expressions.
#include "engine/compare.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Sends a table of single calls through cmp_values, where a row fixes the result of one keyword in
// one mode. The tests below take the parts separately: the number behind a keyword, the mode
// behind a mode word, the wildcard matcher and the search expressions.
TEST(Compare, EveryOperatorKeyword) {
  struct Case {
    const char* left;
    // Case does not matter, as "NUM" shows. An empty word, or one such as "numeric", expects text
    // results: "9" greater "10" is 1 there because the byte '9' sorts after '1'.
    const char* mode;
    // In modulus mode the keyword does not compare; its number from cmp_operator is the divisor.
    // "encrypt0zx" expects 0 in all three modes: 30 mod 15 is 0 and equals the right side, yet the
    // row expects 0.
    const char* op;
    // In modulus mode this is the remainder to be met: 10 with "less" gives 10 mod 3 = 1, so "1"
    // matches. Keywords that test the left side alone ignore it, as "empty" with "x" shows.
    const char* right;
    int expected;
  } cases[] = {
      // text mode works on lowered texts
      {"ABC", "", "equal", "abc", 1},
      {"ABC", "", "equals", "abd", 0},
      {"abc", "", "notequal", "ABD", 1},
      {"abc", "", "nequal", "ABC", 0},
      {"abd", "", "greater", "ABC", 1},
      {"ab", "", "less", "abc", 1},
      {"abc", "", "lessthan", "ab", 0},
      {"abc", "", "greaterorequal", "ABC", 1},
      {"abb", "", "greater_or_equal", "abc", 0},
      {"abc", "", "lessorequal", "abc", 1},
      {"abd", "", "lessthan_or_equal", "abc", 0},
      {"Hello world", "", "startswith", "HELLO", 1},
      {"Hello", "", "beginningwith", "Hello world", 0},
      {"Hello world", "", "endswith", "WORLD", 1},
      {"ld", "", "endingwith", "world", 0},
      {"Hello world", "", "contains", "O W", 1},
      {"Hello", "", "containing", "", 1},
      {"Hello", "", "containing", "xyz", 0},
      {"Label-42", "", "wildcard", "label-??", 1},
      {"Label-421", "", "wildcard", "label-??", 0},
      {"dark red wine", "", "advanced", "+red -blue", 1},
      {"red and blue", "", "searching", "+red -blue", 0},
      {"", "", "empty", "x", 1},
      {" ", "", "empty", "", 0},
      {"a", "", "notempty", "", 1},
      {"", "", "nempty", "", 0},
      {"0", "", "even", "", 1},
      {"-3", "", "odd", "", 1},
      {"  12abc", "", "even", "", 1},
      {"abc", "", "odd", "", 0},
      {"a", "", "encrypt0zx", "a", 0},
      {"b", "", "notgreater", "a", 0},
      {"a", "", "ngreater", "a", 1},
      {"a", "", "notless", "b", 0},
      {"b", "", "nlessthan", "b", 1},
      {"b", "", "notgreaterorequal", "a", 0},
      {"a", "", "ngreater_or_equal", "b", 1},
      {"a", "", "notlessorequal", "b", 0},
      {"b", "", "nlessthan_or_equal", "a", 1},
      {"abc", "", "notstartswith", "AB", 0},
      {"abc", "", "nbeginningwith", "bc", 1},
      {"abc", "", "notendswith", "BC", 0},
      {"abc", "", "nendingwith", "ab", 1},
      {"abc", "", "notcontains", "B", 0},
      {"abc", "", "ncontaining", "d", 1},
      {"abc", "", "notwildcard", "a*", 0},
      {"abc", "", "notadvanced", "+d", 1},
      {"abc", "", "nsearching", "+a", 0},
      // keywords ignore case but must be whole words; unknown means equal
      {"abc", "", "NotEqual", "abd", 1},
      {"abc", "", "equalto", "ABC", 1},
      {"abc", "", "equalto", "abd", 0},
      {"abc", "", "greate", "abd", 0},
      {"abc", "", "", "ABC", 1},
      // text order uses unsigned bytes and lowered Windows-1252 letters
      {"\xC5", "", "greater", "z", 1},
      {"\xC5", "", "equal", "\xE5", 1},
      // numeric mode
      {"10", "num", "greater", "9", 1},
      {"10", "", "greater", "9", 0},
      {"1e2", "num", "equal", "100", 1},
      {"1e2", "NUM", "equal", "100.0", 1},
      {"  -5", "num", "less", "-4.5", 1},
      {"abc", "num", "equal", "0", 1},
      {"3", "num", "greaterorequal", "3.0", 1},
      {"3", "num", "lessorequal", "2", 0},
      {"3", "num", "notequal", "3", 0},
      {"10", "num", "notgreater", "9", 0},
      {"10", "num", "notless", "9", 1},
      {"10", "num", "notgreaterorequal", "10", 0},
      {"10", "num", "notlessorequal", "9", 1},
      {"10", "num", "startswith", "1", 1},
      {"10", "num", "contains", "0", 1},
      {"7", "num", "odd", "", 1},
      {"1", "num", "encrypt0zx", "1", 0},
      {"9", "numeric", "greater", "10", 1},  // not the keyword: text mode
      {"b", "today", "greater", "a", 1},
      {"b", "time", "less", "a", 0},
      // modulus mode: the operator's number divides
      {"7", "modulus", "greater", "1", 1},  // 7 mod 2 = 1
      {"8", "modulus", "greater", "1", 0},  // 8 mod 2 = 0
      {"10", "modulus", "less", "1", 1},    // 10 mod 3 = 1
      {"10", "modulus", "equal", "0", 0},   // divisor 0 gives false
      {"10", "modulus", "bogus", "10", 0},  // unknown keyword: divisor 0
      {"30", "modulus", "encrypt0zx", "0", 0},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the four inputs identify a failing one. The first std::string is
    // needed because two plain character pointers cannot be added.
    SCOPED_TRACE(std::string(c.left) + " " + c.mode + " " + c.op + " " + c.right);
    EXPECT_EQ(cmp_values(c.left, c.mode, c.op, c.right), c.expected);
  }
}

// Pins the numbers because modulus mode divides by them: with another number for "greater", the
// row that computes 7 mod 2 would give a different remainder.
TEST(Compare, OperatorNumbers) {
  EXPECT_EQ(int(cmp_operator("equal")), 0);
  EXPECT_EQ(int(cmp_operator("NSEARCHING")), 30);
  EXPECT_EQ(int(cmp_operator("lessthan_or_equal")), 5);
  EXPECT_EQ(int(cmp_operator("encrypt0zx")), 15);
  // The blank makes this an unknown keyword, which falls back to 0, the number of "equal".
  EXPECT_EQ(int(cmp_operator("less than")), 0);
  EXPECT_EQ(cmp_mode("Modulus"), CmpMode::kCmpModulus);
  // A trailing blank is not trimmed, so the word is not recognised and text mode results.
  EXPECT_EQ(cmp_mode("num "), CmpMode::kCmpText);
}

// The pattern has to cover the whole text. For "abcbc" and "a*bc", matching the first "bc" leaves
// another "bc" over, so the star must widen until the last "bc" ends the text. "*?" needs at least
// one character.
TEST(Compare, Wildcard) {
  struct Case {
    const char* text;
    const char* pattern;
    int expected;
  } cases[] = {
      {"abc", "a*c", 1},
      {"ac", "a*c", 1},
      {"abcd", "a*c", 0},
      {"abc", "a?c", 1},
      {"ac", "a?c", 0},
      {"", "*", 1},
      {"", "", 1},
      {"a", "", 0},
      {"", "?", 0},
      {"abc", "abc**", 1},
      {"abcbc", "a*bc", 1},
      {"abcbd", "a*bc", 0},
      {"mississippi", "m*iss*ppi", 1},
      {"mississippi", "m*iss*x", 0},
      {"abc", "*?", 1},
      {"ABC", "abc", 0},  // the matcher itself is exact; comparisons lower first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
    EXPECT_EQ(cmp_wildcard(c.text, c.pattern), c.expected);
  }
}

// Words marked + must occur, words marked - must not, and if there are unmarked words at least one
// of them must occur. For "+car green blue" on "a red car" the required word is found but neither
// optional one, so the result is 0; "+car green red" succeeds through "red".
TEST(Compare, SearchExpressions) {
  struct Case {
    const char* text;
    const char* expression;
    int expected;
  } cases[] = {
      {"dark red wine", "+red -blue", 1},
      {"red and blue", "+red -blue", 0},
      {"yellow car", "green yellow", 1},
      {"red car", "green yellow", 0},
      {"i love new york", "\"new york\"", 1},
      {"york is new", "\"new york\"", 0},
      {"new  york", "\"new york\"", 0},
      {"anything", "", 1},
      {"a red car", "+red", 1},
      {"a car", "+red", 0},
      {"a car", "-red", 1},
      {"a red car", "-red", 0},
      {"a red car", "+car green blue", 0},  // optional words present, none occurs
      {"a red car", "+car green red", 1},
      {"a red car", "+car-red", 0},  // "-" ends the word and marks the next
      {"a red car", "+car -\"red car\"", 0},
      {"plus+minus", "\"plus+minus\"", 1},  // signs inside quotes are ordinary
      {"a red car", "+ red", 1},            // the mark waits for its word
      {"red", "blue -red", 0},
      {"a red car", "red blue", 1},
      {"a car", "\"unterminated", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ? " + c.expression);
    EXPECT_EQ(cmp_search(c.text, c.expression), c.expected);
  }
}

}  // namespace
