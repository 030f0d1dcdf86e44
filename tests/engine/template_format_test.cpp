// Format codes: every code with and without numbers, pieces, and the Code 128 switches.
#include "engine/template_format.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

TEST(TemplateFormat, EveryCode) {
  struct Case {
    const char* value;
    const char* codes;
    std::string expected;
  } cases[] = {
      // A: set length, fill of code m (255 without m)
      {"ab", "A5.42", "ab***"},
      {"abcdef", "A3", "abc"},
      {"ab", "A4", "ab\xFF\xFF"},
      {"ab", "A", ""},
      // B: right-align, fill of code m (255 without m)
      {"42  ", "B6.48", "000042"},
      {"1234567", "B6.48", "234567"},
      {"7", "B3",
       "\xFF\xFF"
       "7"},
      // D: number with n decimals (2 when n is not given), zero empty
      {"12.4", "D", "12"},
      {"12.5", "D1", "12.5"},
      {"12.5", "D.", "12.50"},
      {"1.23456789", "D7", "1.2345600"},
      {"0", "D2", ""},
      {"abc", "D2", ""},
      {"  -3.5kg", "D1", "-3.5"},
      // F: thousands when they fit in n, m decimals (as many as the number has without m)
      {"1234567.891", "F12.2", "1,234,567.89"},
      {"1234567.891", "F8.2", "1234567.89"},
      {"1234.5", "F10", "1,234.5"},
      {"-1234", "F10", "-1,234"},
      {"1234.5", "F.2", "1234.50"},
      {"0", "F10.2", ""},
      // G lower, V upper (Windows-1252 letters too)
      {"AbC\xC5", "G", "abc\xE5"},
      {"abc\xE5", "V", "ABC\xC5"},
      // H keep last, J right-align with blanks, K remove code n
      {"abcdef", "H2", "ef"},
      {"abc", "H", ""},
      {"42 ", "J5", "   42"},
      {"a-b-c", "K45", "abc"},
      {"a b c", "K", "a b c"},
      // L set length with blanks, M from n then m characters, R from n
      {"ab", "L4", "ab  "},
      {"abcdef", "L3", "abc"},
      {"abcdef", "M2.3", "bcd"},
      {"abc", "M3.3", "c  "},
      {"abcdef", "M2", "abcdef"},
      {"abcdef", "R3", "cdef"},
      {"abcdef", "R", "abcdef"},
      // N: m decimals (2 without m), right-aligned in n when n was written
      {"12.5", "N8.2", "   12.50"},
      {"0", "N8.2", ""},
      {"12.5", "N.1", "12.5"},
      {"12.5", "N", ""},
      {"3", "N6", "  3.00"},
      // P digits, S and T trims
      {"+46 70-12", "P", "467012"},
      {"  x ", "S", "x "},
      {" x  ", "T", " x"},
      // U mask in single or double quotes; without quotes no change
      {"1234", "U'##-##'", "12-34"},
      {"12", "U'##-##'", "12"},
      {"1234", "U\"#.#\"", "1.2"},
      {"1234", "U", "1234"},
      // X codes
      {"ab  ", "X1", "ab\t"},
      {"\t[a", "X2", "\\09\\8Ea"},
      {"N/A", "X3'N/A'", ""},
      {"n/a", "X3'N/A'", "n/a"},
      {"1.5.2", "X4", "1,5,2"},
      {"AB123456C", "X21", "AB>5123456>6C"},
      {"AB1234567", "X22", "AB1>5234567"},
      {"AB12345C", "X21", "AB12345C"},
      {"1234567X89", "X21", "1>5234567>6X89"},
      {"12", "X21", "12"},
      {"abc", "X9", "abc"},
      // pieces, the list end and the lead-in
      {"abcdef", "L2&H2", "abef"},
      {"abc", "V=G", "abc"},
      {"abc", "L2=&H1", "abc"},
      {"12.5", "^FN8.2", "   12.50"},
      {"abc", "V,G", "ABC"},
      {"abc", "zV", "ABC"},
      {"  12.5 ", "TSN6.1", "  12.5"},
      {"", "L3", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " : " + c.codes);
    std::string out;
    tpl_format(c.value, c.codes, out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(TemplateFormat, OddCodesCannotOverflowTheWorkingStack) {
  std::string value(1000, 'x');
  std::string out;
  tpl_format(value, "L999999", out);
  EXPECT_EQ(out.size(), 1000u);
  tpl_format(value, "&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&", out);
  EXPECT_GE(out.size(), 1000u);
  EXPECT_EQ(out.find_first_not_of('x'), std::string::npos);
  tpl_format(value, "X2&X2&X2&X2&X2&X2&X2&X2&X2&X2", out);
  EXPECT_GE(out.size(), 1000u);
  tpl_format("1e300", "N.999", out);
  EXPECT_GT(out.size(), 300u);
}

}  // namespace
