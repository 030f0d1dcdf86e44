// The format-code engine in both dialects: one table, a column for code templates and one for
// forms (an item of 1 decimal and width 6), so that every rule in which they part is a row.
#include "engine/format_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "app/context.h"

using namespace core;
using namespace engine;

namespace {

TEST(FormatCodes, OneTableAColumnPerDialect) {
  const FormatField form_item{1, 6};
  struct Case {
    const char* value;
    const char* codes;
    std::string in_template;
    std::string in_form;
  } cases[] = {
      // the same in both
      {"ab", "A5.42", "ab***", "ab***"},
      {"ab", "A4", "ab\xFF\xFF", "ab\xFF\xFF"},
      {"ab\t", "B5.48", "000ab", "000ab"},  // aligning drops trailing blanks and controls
      {"ab \t", "J5", "   ab", "   ab"},
      {"3.14159", "D2", "3.14", "3.14"},
      {"0", "D2", "", ""},
      {"1234567.891", "F12.2", "1,234,567.89", "1,234,567.89"},
      {"1234.5", "F.2", "1234.50", "1234.50"},
      {"12.345", "N8.2", "   12.35", "   12.35"},
      {"0", "N8.2", "", ""},
      {"12.345", "N.1", "12.3", "12.3"},
      {"abcdef", "M2.3", "bcd", "bcd"},
      {"abcdef", "M9.3", "   ", "   "},
      {"abcdef", "M2", "abcdef", "abcdef"},
      {"abcdef", "H2", "ef", "ef"},
      {"abcdef", "R3", "cdef", "cdef"},
      {"AbC", "G", "abc", "abc"},
      {"a1b2", "P", "12", "12"},
      {"1234", "U'##-##'", "12-34", "12-34"},
      {"none", "X3'none'", "", ""},
      {"1.5", "X4", "1,5", "1,5"},
      {"ab  ", "X1", "ab\t", "ab\t"},
      {"AB1234567", "X22", "AB1>5234567", "AB1>5234567"},
      {"ab", "V&L3=", "ABab ", "ABab "},
      {"abc", "V,G", "ABC", "ABC"},
      {"12.5", "^FN8.2", "   12.50", "   12.50"},
      // decimals without a number: 2 in templates, the item's in forms
      {"12.4", "D", "12", "12.4"},
      {"3", "N6", "  3.00", "   3.0"},
      // a letter without digits has n = 0 in templates (N aligns to nothing), none in forms
      {"12.345", "N", "", "12.3"},
      // N aligns in a width of 0 in templates only
      {"12.345", "N0.2", "", "12.35"},
      // F: as many decimals as the number has in templates, none in forms; zero empty in templates
      {"1234.5", "F10", "1,234.5", "1,235"},
      {"0", "F10.2", "", "0.00"},
      // numbers are kept to five decimals in templates
      {"1.23456789", "D7", "1.2345600", "1.2345679"},
      // X1 fits the value to the item's width in forms
      {"abcdefgh", "X1", "abcdefgh\t", "abcdef"},
      // X10 rounds to a whole number in forms only
      {"12.7", "X10", "12.7", "13"},
      // codes after "=" reshape the result in templates; forms pass them over
      {"abc", "V=G", "abc", "ABC"},
      {"abc", "V=G&L2", "abcab", "ABCab"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " + c.value + " : " + c.codes);
    std::string out;
    format_codes_apply(kTemplateDialect, kTemplateField, c.value, c.codes, out);
    EXPECT_EQ(out, c.in_template) << "template";
    format_codes_apply(kFormDialect, form_item, c.value, c.codes, out);
    EXPECT_EQ(out, c.in_form) << "form";
  }
}

// The working stack and buffers are the context's: a released context takes them along, and
// the next one formats alike with its own.
TEST(FormatCodes, WorkingStateGoesWithTheContext) {
  std::string first, again;
  format_codes_apply(kTemplateDialect, kTemplateField, "1234567.891", "F12.2", first);
  EXPECT_TRUE(app_exists());
  app_release();
  EXPECT_FALSE(app_exists());
  format_codes_apply(kTemplateDialect, kTemplateField, "1234567.891", "F12.2", again);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again, "1,234,567.89");
  app_release();
}

// A form item without a width cuts X1 to nothing; a template has no width and only adds the tab.
TEST(FormatCodes, WidthOfX1) {
  std::string out;
  format_codes_apply(kFormDialect, FormatField{0, 0}, "ab", "X1", out);
  EXPECT_EQ(out, "");
  format_codes_apply(kFormDialect, FormatField{0, 2}, "ab", "X1", out);
  EXPECT_EQ(out, "ab");
  format_codes_apply(kTemplateDialect, kTemplateField, std::string(999, 'x'), "X1", out);
  EXPECT_EQ(out, std::string(999, 'x') + "\t");
}

}  // namespace
