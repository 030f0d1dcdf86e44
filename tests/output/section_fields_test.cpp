// Conditions, field references with escapes, format codes, data field values, system
// variables and weeks of the section interpreter.
#include "tests/output/section_support.h"

using namespace store;
using namespace output;

namespace {

using secttest::item;
using secttest::record;

// Adds nothing to the fixture but gives these tests their own suite name.
class SectionFields : public secttest::FormFixture {};

// Numeric fields compare as numbers: count 3 is less than 10, though the text "3" sorts after
// "10". Patterns with ?= respect case, so a* does not match "Anna". A reference to an unknown
// table or field, or one without a field name, is false, whereas text that does not begin with $
// is true.
TEST_F(SectionFields, Conditions) {
  // Record 1: name "Anna", amount 12.50, active 1, count 3, code "X1".
  struct Case {
    const char* text;
    bool result;
  };
  const Case cases[] = {
      {"$cust.name ?= A*", true},
      {"$cust.name ?= a*", false},
      {"$cust.name ?= A?na", true},
      {"$cust.name = Anna", true},
      {"$cust.name=Anna", true},
      {"$cust.name # Anna", false},
      {"$cust.name < Bob", true},
      {"$cust.name >= Bob", false},
      {"$cust.count = 3", true},
      {"$cust.count != 3", false},
      {"$cust.count <> 4", true},
      {"$cust.count # 4", true},
      {"$cust.count < 10", true},
      {"$cust.count > 10", false},
      {"$cust.count <= 3", true},
      {"$cust.count >= 4", false},
      {"$cust.count ?? 3", true},  // any other operator: equal
      {"$cust.count", true},       // no operator: not 0
      {"$cust.amount > 12.4", true},
      {"$cust.active", true},
      {"$cust.active = 0", true},  // logical fields ignore operator and value
      {"$nosuch.name = Anna", false},
      {"$cust.nosuch = 1", false},
      {"$cust", false},
      {"plain text", true},
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sect_condition(device_, c.text), c.result);
  }
  // Record 2: "anna", count 0, not active.
  EXPECT_EQ(tb_next(cust_), TbResult::kOk);
  // The table has moved on and the same conditions now give other results, so they read the
  // current record at the time of the call.
  EXPECT_FALSE(sect_condition(device_, "$cust.name ?= A*"));
  EXPECT_FALSE(sect_condition(device_, "$cust.count"));
  EXPECT_FALSE(sect_condition(device_, "$cust.active"));
}

// A reference that is well formed but names nothing known yields no text and the rest goes on:
// "[$nosuch.name]y" gives "y". A malformed one cuts off everything from its bracket. Codes after
// the colon are written without "^F"; N8.2 makes 12.50 eight characters wide, which puts three
// more blanks after "owe ". A hexadecimal escape takes two digits, so the q after \0x1B stays
// text.
TEST_F(SectionFields, SubstitutionOfEscapesAndReferences) {
  struct Case {
    const char* text;
    std::string out;
  };
  const Case cases[] = {
      {"Dear [$cust.name], you owe [$cust.amount:N8.2].", "Dear Anna, you owe    12.50."},
      {"[$cust.name:V][$cust.code]", "ANNAX1"},
      {"no refs", "no refs"},
      {"[$cust.nosuch]x", "x"},
      {"[$nosuch.name]y", "y"},
      {"a[$cust.name", "a"},                 // no "]": the rest is dropped
      {"a[$custname]b", "a"},                // no "." before "]"
      {"a[$abcdefghijklmnopqrst.x]b", "a"},  // table name over 19 characters
      {"esc\\0x1Bq", "esc\x1bq"},
      {"\\0101A", "\\0101A"},          // a zero digit forms no escape: processing stops
      {"\\0111", "I"},                 // 64 + 8 + 1
      {"a\\0q\\0x41", "a\\0q\\0x41"},  // the first "\0" that forms no escape stops everything
      {"\\0x41[$cust.name]", "AAnna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sect_substitute(device_, nullptr, c.text), c.out);
  }
  // A zero amount gives an empty text.
  load_customers(record("Bo", "0", 0, 0));
  // The angle brackets show that nothing at all comes out, not eight blanks.
  EXPECT_EQ(sect_substitute(device_, nullptr, "<[$cust.amount:N8.2]>"), "<>");
}

TEST_F(SectionFields, FormatCodes) {
  FormItem it = item("D", 0, 0);
  // Used where the codes carry no numbers: "^FD" makes 3.1 of 3.14159 and "^FN" makes 12.3 of
  // 12.345. The latter is not padded, although the item has 6 digits.
  it.decimals = 1;
  it.digits = 6;
  struct Case {
    const char* value;
    const char* codes;
    std::string out;
  };
  // A second number after A or B is the character code to fill with: 46 is a dot, so "^FA5.46"
  // gives "abc..", and 48 is a zero, so "^FB5.48" drops the trailing blanks and gives "000ab".
  // Positions count from 1: "^FM2.3" takes "bcd" from "abcdef". In "^FF8.2" the grouped number
  // doesn't fit, so the commas go, and its ten characters are still not cut. "&" adds a second
  // result made from the original value: "AB" from V, then "ab " from L3.
  const Case cases[] = {
      {"abc", "^FA5.46", "abc.."},
      {"abcdef", "^FA3", "abc"},
      {"ab", "^FA4", "ab\xff\xff"},
      {"ab  ", "^FB5.48", "000ab"},
      {"abcdef", "^FB3.48", "def"},
      {"3.14159", "^FD2", "3.14"},
      {"3.14159", "^FD", "3.1"},  // the item's decimals
      {"0", "^FD2", ""},
      {"1234567.5", "^FF12.2", "1,234,567.50"},
      {"1234567.5", "^FF8.2", "1234567.50"},
      {"AbC", "^FG", "abc"},
      {"abcdef", "^FH2", "ef"},
      {"ab  ", "^FJ5", "   ab"},
      {"a-b-c", "^FK45", "abc"},
      {"ab", "^FL4", "ab  "},
      {"abcdef", "^FM2.3", "bcd"},
      {"abcdef", "^FM9.3", "   "},
      {"abcdef", "^FM2", "abcdef"},  // without a length the value stays
      {"12.345", "^FN8.2", "   12.35"},
      {"12.345", "^FN", "12.3"},
      {"0", "^FN8.2", ""},
      {"a1b2c3", "^FP", "123"},
      {"abcdef", "^FR3", "cdef"},
      {"  \tab", "^FS", "ab"},
      {"ab \t ", "^FT", "ab"},
      {"12345678", "^FU'##-##-##'", "12-34-56"},
      {"abc", "^FV", "ABC"},
      {"ab  ", "^FX1", "ab\t"},
      {"abcdefgh", "^FX1", "abcdef"},
      {"a[b\\c]", "^FX2", "a\\8Eb\\99c\\8F"},
      {"none", "^FX3'none'", ""},
      {"some", "^FX3'none'", "some"},
      {"1.5", "^FX4", "1,5"},
      {"12.7", "^FX10", "13"},
      {"ab", "^FX11", "ab"},
      {"AB1234567", "^FX21", "AB1>5234567"},
      {"ab", "^FV&L3=", "ABab "},
      {"ab", "^FV,L5", "AB"},  // "," ends the codes
      {"ab", "FV", "ab"},      // codes must begin "^F"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.codes);
    EXPECT_EQ(sect_format(device_, &it, c.value, c.codes), c.out);
  }
}

// With digits 0 the field's own two decimals apply and 12.50 stays as it is; with digits 8 the
// item's single decimal gives 12.5. A layout proof prints the field's name instead of its value:
// the nine characters of "cust.name" are filled to 12 with dots, or cut at the front to the last
// 6, "t.name".
TEST_F(SectionFields, DataFieldValues) {
  struct Case {
    const char* name;
    const char* field;
    ItemValueKind value_kind;
    int digits, decimals;
    uint32_t device_flags;
    const char* text;
    bool found;
    std::string out;
  };
  const Case cases[] = {
      {"text trimmed", "cust.name", ItemValueKind::kText, 10, 0, 0, "", true, "Anna"},
      {"decimal with the item's decimals", "cust.amount", ItemValueKind::kDecimal, 8, 1, 0, "", true, "12.5"},
      {"decimal with the field's decimals", "cust.amount", ItemValueKind::kDecimal, 0, 0, 0, "", true, "12.50"},
      {"format codes of the item text", "cust.name", ItemValueKind::kText, 10, 0, 0, "^FV", true, "ANNA"},
      {"layout proof", "cust.name", ItemValueKind::kText, 12, 0, kDevFieldNames, "", true, "cust.name..."},
      {"layout proof keeps the end", "cust.name", ItemValueKind::kText, 6, 0, kDevFieldNames, "", true, "t.name"},
      {"unknown field", "cust.nosuch", ItemValueKind::kText, 10, 0, 0, "", false, ""},
      {"unknown table", "nosuch.name", ItemValueKind::kText, 10, 0, 0, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormItem it = item("D", 0, 0, c.text, c.field);
    it.value_kind = c.value_kind;
    it.digits = c.digits;
    it.decimals = c.decimals;
    // Set for every case because the device is shared; otherwise the proof flag would carry over
    // into the cases after it.
    device_.device_flags = c.device_flags;
    // Filled beforehand to show that a field that isn't found also clears the text, and not merely
    // returns false.
    std::string out = "stale";
    EXPECT_EQ(sect_field_value(device_, it, out), c.found);
    EXPECT_EQ(out, c.out);
  }
  // A zero decimal value is empty.
  device_.device_flags = 0;
  EXPECT_EQ(tb_next(cust_), TbResult::kOk);
  FormItem it = item("D", 0, 0, "", "cust.amount");
  it.value_kind = ItemValueKind::kDecimal;
  std::string out;
  // The second record's amount is 0. The field is found, so the result is true although the text
  // is empty.
  EXPECT_TRUE(sect_field_value(device_, it, out));
  EXPECT_EQ(out, "");
}

TEST(SectionWeeks, IsoWeekOfADateText) {
  struct Case {
    const char* date;
    const char* week;
  };
  // The result is the last two digits of the week's year and then the week. That year can differ
  // from the date's: 2021-01-03 is a Sunday and still in week 53 of 2020, hence "2053", and the
  // Monday after it starts "2101". 2019-12-30 is already in week 1 of 2020. Impossible dates, and
  // the years 1939 and 2100, give an empty text.
  const Case cases[] = {
      {"2026-12-18", "2651"}, {"261218", "2651"},     {"2021-01-03", "2053"}, {"2021-01-04", "2101"},
      {"2020-12-31", "2053"}, {"2019-12-30", "2001"}, {"2024-02-29", "2409"}, {"2023-02-29", ""},
      {"780101", "7752"},     {"770101", "7653"},     {"1939-12-31", ""},     {"2100-01-01", ""},
      {"12345", ""},          {"2026-13-01", ""},     {"20261218", "2651"},   {"ab1218", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(sect_isoweek(c.date), c.week);
  }
}

TEST_F(SectionFields, SystemVariables) {
  device_.page_number = 4;
  EXPECT_EQ(sect_sysvar(device_, "PAGE"), "4");
  // Date and time depend on the clock, so only their lengths are checked: 10 as in 2026-12-18 for
  // SYSDATE, 6 as in 261218 for DATE.
  EXPECT_EQ(sect_sysvar(device_, "SYSDATE").size(), 10u);
  EXPECT_EQ(sect_sysvar(device_, "SYSTIME").size(), 8u);
  EXPECT_EQ(sect_sysvar(device_, "DATE").size(), 6u);
  EXPECT_EQ(sect_sysvar(device_, "SYSWEEK"), sect_isoweek(sect_sysvar(device_, "SYSDATE")));
  EXPECT_EQ(sect_sysvar(device_, "WEEK"), sect_isoweek(sect_sysvar(device_, "DATE")));
  // Names respect case, and one that isn't known gives an empty text.
  EXPECT_EQ(sect_sysvar(device_, "sysdate"), "");
}

}  // namespace
