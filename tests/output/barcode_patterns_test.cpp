// Module patterns of the program's bar codes against the symbologies' tables and rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/barcode.h"

using namespace output;

namespace {

// Elements as "n"/"w" letters, bars upper case: "NnNn..." for narrow bar, narrow space.
std::string spell(const std::vector<BarElement>& run) {
  std::string s;
  for (const BarElement& e : run) s.push_back(e.bar ? (e.wide ? 'W' : 'N') : (e.wide ? 'w' : 'n'));
  return s;
}

TEST(Code128, EverySymbolHasTheStandardShape) {
  // ISO/IEC 15417: a symbol is three bars and three spaces over 11 modules (the stop four
  // bars over 13), the bars always covering an even number of modules.
  for (int v = 0; v <= kC128Stop; ++v) {
    SCOPED_TRACE(v);
    std::string_view w = bc_code128_widths(v);
    ASSERT_EQ(w.size(), v == kC128Stop ? 7u : 6u);
    int modules = 0, bar_modules = 0;
    for (size_t k = 0; k < w.size(); ++k) {
      ASSERT_GE(w[k], '1');
      ASSERT_LE(w[k], '4');
      modules += w[k] - '0';
      if (k % 2 == 0) bar_modules += w[k] - '0';
    }
    EXPECT_EQ(modules, v == kC128Stop ? 13 : 11);
    EXPECT_EQ(bar_modules % 2, 0);
  }
  // No two symbols share a pattern.
  for (int a = 0; a < kC128Stop; ++a)
    for (int b = a + 1; b < kC128Stop; ++b) EXPECT_NE(bc_code128_widths(a), bc_code128_widths(b)) << a << " " << b;
  EXPECT_EQ(bc_code128_modules({kC128StartB}), "11010010000");
  EXPECT_EQ(bc_code128_modules({kC128StartA}), "11010000100");
  EXPECT_EQ(bc_code128_modules({kC128StartC}), "11010011100");
  EXPECT_EQ(bc_code128_modules({kC128Stop}), "1100011101011");
  EXPECT_EQ(bc_code128_modules({0}), "11011001100");   // space in set B
  EXPECT_EQ(bc_code128_modules({33}), "10100011000");  // "A" in set B
}

TEST(Code128, SetsShiftsSwitchesAndCheck) {
  struct Case {
    const char* name;
    std::string text;
    int mode;
    bool fnc1;
    std::vector<int> symbols;
  };
  const Case cases[] = {
      {"four digits then capitals: C, two pairs, B", "1234ABC", 0, false, {105, 12, 34, 100, 33, 34, 35, 70, 106}},
      {"empty text starts in B", "", 0, false, {104, 1, 106}},
      {"lower case: B", "abc", 0, false, {104, 65, 66, 67, 90, 106}},
      {"control before lower case: A", "\tA", 0, false, {103, 73, 33, 36, 106}},
      {"mode 10 forces A; lower case shifts to B", "a", 10, false, {103, 98, 65, 22, 106}},
      {"control in B shifts to A", "a\tb", 0, false, {104, 65, 98, 73, 66, 24, 106}},
      {"six digits switch to C", "AB123456", 0, false, {104, 33, 34, 99, 12, 34, 56, 26, 106}},
      {"five final digits stay in B", "AB12345", 0, false, {104, 33, 34, 17, 18, 19, 20, 21, 72, 106}},
      {"four final digits switch to C", "AB1234", 0, false, {104, 33, 34, 99, 12, 34, 102, 106}},
      {"four digits inside stay in B", "AB1234C", 0, false, {104, 33, 34, 17, 18, 19, 20, 35, 67, 106}},
      {"odd digit after C goes in B", "12345", 0, false, {105, 12, 34, 100, 21, 54, 106}},
      {"function 1 after the start", "1234", 0, true, {105, 102, 12, 34, 24, 106}},
      {"code 128 and above: low seven bits", "\xC1", 0, false, {103, 33, 33, 106}},
      {"mode 12 forces C; a letter switches to B", "A", 12, false, {105, 100, 33, 65, 106}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bc_code128_symbols(c.text, c.mode, c.fnc1), c.symbols);
  }
}

TEST(Code39, SymbolsAndTextMapping) {
  // Every symbol has nine elements of which three are wide.
  for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*")) {
    SCOPED_TRACE(std::string(1, c));
    std::string_view s = bc_code39_symbol(c);
    ASSERT_EQ(s.size(), 9u);
    EXPECT_EQ(std::count(s.begin(), s.end(), 'w'), 3);
  }
  struct Case {
    char c;
    const char* elements;
  };
  // Rows of the symbology's table.
  const Case table[] = {{'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'A', "wnnnnwnnw"}, {'Z', "nwwnwnnnn"},
                        {'-', "nwnnnnwnw"}, {'$', "nwnwnwnnn"}, {'%', "nnnwnwnwn"}, {'*', "nwnnwnwnn"},
                        {' ', "nwwnnnwnn"}, {'!', ""},          {'a', ""}};
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(1, c.c));
    EXPECT_EQ(bc_code39_symbol(c.c), c.elements);
  }
  // Lower case is carried as capitals: A, B, C between start and stop.
  EXPECT_EQ(spell(bc_code39("abc")),
            "NwNnWnWnNn" + std::string("WnNnNwNnWn") + "NnWnNwNnWn" + "WnWnNwNnNn" + "NwNnWnWnNn");
  EXPECT_EQ(spell(bc_code39("Mixed Case")), spell(bc_code39("MIXED CASE")));
  // A character outside the symbology refuses the text ("*" would end the symbol early).
  struct Refused {
    const char* text;
    size_t at;
  };
  for (const Refused& r : {Refused{"AB!", 2}, Refused{"*", 0}, Refused{"X\xC5", 1}, Refused{"ok_", 2},
                           Refused{"OK-1. $/+%", std::string::npos}}) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(bc_code39_refused(r.text), r.at);
    EXPECT_EQ(bc_code39(r.text).empty(), r.at != std::string::npos);
  }
}

TEST(TwoOfFive, InterleavedAndBarsOnly) {
  struct Case {
    int digit;
    const char* wide;  // the five elements, "w" wide
  };
  const Case table[] = {{0, "nnwwn"}, {1, "wnnnw"}, {2, "nwnnw"}, {3, "wwnnn"}, {4, "nnwnw"},
                        {5, "wnwnn"}, {6, "nwwnn"}, {7, "nnnww"}, {8, "wnnwn"}, {9, "nwnwn"}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.digit);
    std::vector<bool> w = bc_2of5_digit(c.digit);
    std::string s;
    for (bool b : w) s.push_back(b ? 'w' : 'n');
    EXPECT_EQ(s, c.wide);
  }
  // An odd count of digits gets a 0 in front: "1" is the pair 0 1, bars of 0, spaces of 1.
  EXPECT_EQ(spell(bc_interleaved25("1")), "NnNn" + std::string("NwNnWnWnNw") + "WnN");
  EXPECT_EQ(spell(bc_interleaved25("24158")), spell(bc_interleaved25("024158")));
  EXPECT_EQ(spell(bc_interleaved25("1x")), spell(bc_interleaved25("10")));
  EXPECT_EQ(spell(bc_interleaved25("12")), "NnNn" + std::string("WnNwNnNnWw") + "WnN");
  // Bars only: each digit five bars, each followed by a narrow space.
  EXPECT_EQ(spell(bc_industrial25("7")), "NnNn" + std::string("NnNnNnWnWn") + "WnN");
}

TEST(Ean, ThirteenAndEight) {
  EanPattern e13 = bc_ean("4006381333931");
  ASSERT_EQ(e13.modules.size(), 95u);
  // First digit 4: left half in A, B, A, A, B, B.
  EXPECT_EQ(e13.modules.substr(0, 3), "101");
  EXPECT_EQ(e13.modules.substr(3, 7), "0001101");   // 0 in A
  EXPECT_EQ(e13.modules.substr(10, 7), "0100111");  // 0 in B
  EXPECT_EQ(e13.modules.substr(17, 7), "0101111");  // 6 in A
  EXPECT_EQ(e13.modules.substr(24, 7), "0111101");  // 3 in A
  EXPECT_EQ(e13.modules.substr(31, 7), "0001001");  // 8 in B
  EXPECT_EQ(e13.modules.substr(38, 7), "0110011");  // 1 in B
  EXPECT_EQ(e13.modules.substr(45, 5), "01010");
  EXPECT_EQ(e13.modules.substr(50, 7), "1000010");  // 3 in C
  EXPECT_EQ(e13.modules.substr(85, 7), "1100110");  // 1 in C
  EXPECT_EQ(e13.modules.substr(92), "101");
  EXPECT_EQ(e13.guards, std::string(3, 'g') + std::string(42, '.') + std::string(5, 'g') + std::string(42, '.') +
                            std::string(3, 'g'));

  EanPattern e8 = bc_ean("96385074");
  ASSERT_EQ(e8.modules.size(), 67u);
  EXPECT_EQ(e8.modules.substr(3, 7), "0001011");   // 9 in A
  EXPECT_EQ(e8.modules.substr(36, 7), "1001110");  // 5 in C

  for (const char* bad : {"9638507", "400638133393", "40063813339312", "400638133393A", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(bc_ean(bad).modules.empty());
  }
}

TEST(Ean, CheckDigitAddedOrJudged) {
  struct Case {
    const char* text;
    EanText kind;
    const char* carried;
  } cases[] = {
      {"400638133393", EanText::kCheckAdded, "4006381333931"},  {"9638507", EanText::kCheckAdded, "96385074"},
      {"590123412345", EanText::kCheckAdded, "5901234123457"},  {"000000000000", EanText::kCheckAdded, "0000000000000"},
      {"4006381333931", EanText::kComplete, "4006381333931"},   {"96385074", EanText::kComplete, "96385074"},
      {"4006381333932", EanText::kCheckWrong, "4006381333932"}, {"96385070", EanText::kCheckWrong, "96385070"},
      {"40063813339", EanText::kNotEan, "40063813339"},         {"40063813339A", EanText::kNotEan, "40063813339A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string carried;
    EXPECT_EQ(bc_ean_text(c.text, carried), c.kind);
    EXPECT_EQ(carried, c.carried);
  }
}

TEST(DotCode, ColumnsAndTheFixedColumn) {
  EXPECT_TRUE(bc_dotcode(std::string(23, 'B')).empty());
  EXPECT_TRUE(bc_dotcode(std::string(64, 'B')).empty());
  // 24 characters: three columns read from characters 0-7, 4-11 and 8-15, a full column of
  // eight after the second one.
  std::string text = "B.......B..." + std::string(12, '.');
  std::vector<DotCell> dots = bc_dotcode(text);
  std::vector<DotCell> want = {{0, 0}, {0, 8}, {1, 4}, {1, 8}};
  for (int k = 0; k < 8; ++k) want.push_back({2, k});
  want.push_back({3, 0});
  want.push_back({3, 8});
  EXPECT_EQ(dots, want);
}

}  // namespace
