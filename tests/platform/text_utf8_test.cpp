// Windows-1252 <-> UTF-8 at the display boundary.
#include "platform/text_utf8.h"

#include <gtest/gtest.h>

using platform::cp1252_to_utf8;
using platform::utf8_to_cp1252;

// Checks the conversions between the two encodings, first over all 256 byte values, then with
// known characters in both directions. After that come the one-way cases, where UTF-8 holds
// something the code page cannot. The last tests cover text_to_system, which takes text in the
// code page, and display_text, which takes a mix of both encodings. The round trip includes the
// bytes that Windows-1252 leaves undefined, such as 0x81, and the zero byte.
TEST(TextUtf8, EveryByteTravelsThereAndBack) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  std::string utf8 = cp1252_to_utf8(all);
  EXPECT_EQ(utf8_to_cp1252(utf8), all);
}

TEST(TextUtf8, KnownCharacters) {
  struct Case {
    std::string cp1252, utf8;
  };
  // The bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1: 0x80 is U+20AC and takes
  // three bytes in UTF-8, not two.
  const Case cases[] = {
      {"abc", "abc"},
      {"\xe5\xe4\xf6\xc5\xc4\xd6", "\xc3\xa5\xc3\xa4\xc3\xb6\xc3\x85\xc3\x84\xc3\x96"},  // åäöÅÄÖ
      {"\x80", "\xe2\x82\xac"},                                                          // euro sign
      {"\x9f", "\xc5\xb8"},                                                              // Ÿ
      {"\x96", "\xe2\x80\x93"},                                                          // en dash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(cp1252_to_utf8(c.cp1252), c.utf8);
    EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252);
  }
}

TEST(TextUtf8, WhatTheCodePageCannotHold) {
  struct Case {
    const char* what;
    std::string utf8, cp1252;
  };
  // A well-formed character without a place gives one "?" however many bytes it has, while
  // malformed bytes pass through unchanged. Some literals are split because a hex escape would
  // take a following A or b as another digit.
  const Case cases[] = {
      {"outside the code page", "\xe2\x82\xbd", "?"},  // rouble sign
      {"four bytes",
       "a\xf0\x9f\x98\x80"
       "b",
       "a?b"},  // an emoji
      {"lone lead byte kept",
       "\xc3"
       "A",
       "\xc3"
       "A"},  // not UTF-8: left alone
      {"cut at the end", "x\xe2\x82", "x\xe2\x82"},
      {"overlong stays bytes", "\xc0\x80", "\xc0\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252);
  }
}

TEST(TextUtf8, NamesFromTheProgramReachTheSystemAsUtf8) {
  // A job's name "Följesedel €.pdf" in the program's code page.
  EXPECT_EQ(platform::text_to_system("F\xf6ljesedel \x80.pdf"), "F\xc3\xb6ljesedel \xe2\x82\xac.pdf");
  EXPECT_EQ(platform::text_to_system("plain.txt"), "plain.txt");
}

TEST(TextUtf8, ShownTextsHoldWordsOfTheProgramAndPathsOfTheSystem) {
  struct Case {
    const char* what;
    std::string mixed, shown;
  };
  // Valid sequences stay and any other byte is read as Windows-1252. The cut E2 82 thus becomes
  // two characters, C3 A2 and E2 80 9A. Surrogates and overlong forms count as invalid, so each of
  // their bytes is converted by itself.
  const Case cases[] = {
      {"the program's words", "Ingen giltig m\xe5lmapp", "Ingen giltig m\xc3\xa5lmapp"},
      {"a path from the system", "/home/\xc3\xa5sa/\xce\xa9/x", "/home/\xc3\xa5sa/\xce\xa9/x"},
      {"both in one text", "m\xe5lmapp\n/tmp/\xce\xa9mega/", "m\xc3\xa5lmapp\n/tmp/\xce\xa9mega/"},
      {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a lead byte without its follower",
       "\xc3"
       "A",
       "\xc3\x83"
       "A"},
      {"a sequence cut at the end", "\xe2\x82", "\xc3\xa2\xe2\x80\x9a"},
      {"overlong", "\xc0\x80", "\xc3\x80\xe2\x82\xac"},
      {"a surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::display_text(c.mixed), c.shown);
  }
}
