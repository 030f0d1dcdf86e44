// One rounding for code templates and forms: the same format codes give the same text in
// the template engine and in the section interpreter, halves rounded away from zero.
#include <gtest/gtest.h>

#include "engine/template_format.h"
#include "tests/output/section_support.h"

using namespace engine;
using namespace output;

namespace {

using secttest::FormFixture;
using secttest::item;

class Rounding : public FormFixture {};

TEST_F(Rounding, TemplatesAndFormsRoundHalvesAwayFromZero) {
  struct Case {
    const char* value;
    const char* codes;
    const char* out;
  } cases[] = {
      {"0.125", "N8.2", "    0.13"},  // not 0.12
      {"2.5", "N8.0", "       3"},    // not 2
      {"3.5", "N.0", "4"},           {"-2.5", "N.0", "-3"},
      {"-0.125", "N.2", "-0.13"},    {"1.005", "N.2", "1.01"},  // the digits as written, not the double below them
      {"2.675", "D2", "2.68"},       {"0.045", "D2", "0.05"},
      {"9.995", "D2", "10.00"},      {"12.345", "N8.2", "   12.35"},
      {"1.4999", "N.0", "1"},        {"1234567.125", "F12.2", "1,234,567.13"},
      {"999.5", "F10.0", "1,000"},   {"0", "N8.2", ""},
  };
  FormItem it = item("D", 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.codes);
    std::string templated;
    tpl_format(c.value, c.codes, templated);
    EXPECT_EQ(templated, c.out) << "template";
    EXPECT_EQ(sect_format(device_, &it, c.value, std::string("^F") + c.codes), c.out) << "form";
  }
}

// A decimal field is put to the item's decimals with the same rounding.
TEST_F(Rounding, DecimalFieldValuesRoundTheSameWay) {
  struct Case {
    const char* amount;
    int decimals;
    const char* out;
  } cases[] = {{"0.25", 1, "0.3"}, {"2.5", 0, "3"}, {"-0.125", 2, "-0.13"}, {"12.345", 2, "12.35"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    load_customers(secttest::record("Anna", c.amount, 1, 3));
    FormItem it = item("D", 0, 0, "", "cust.amount");
    it.value_kind = ItemValueKind::kDecimal;
    it.digits = 8;
    it.decimals = c.decimals;
    std::string out;
    ASSERT_TRUE(sect_field_value(device_, it, out));
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
