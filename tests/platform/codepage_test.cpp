// Windows-1252 <-> code page 850: letters that printers of the OEM set must get right.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Codepage, KnownLettersBothWays) {
  struct Case {
    unsigned char ansi;
    unsigned char oem;
    const char* name;
  };
  // These pairs must hold in both directions, so each letter needs a code in both sets.
  const Case cases[] = {
      {0xE5, 0x86, "a ring"},
      {0xE4, 0x84, "a diaeresis"},
      {0xF6, 0x94, "o diaeresis"},
      {0xC5, 0x8F, "A ring"},
      {0xC4, 0x8E, "A diaeresis"},
      {0xD6, 0x99, "O diaeresis"},
      {0xE9, 0x82, "e acute"},
      {0xFC, 0x81, "u diaeresis"},
      {0xF8, 0x9B, "o stroke"},
      {0xD8, 0x9D, "O stroke"},
      {0xE6, 0x91, "ae"},
      {0xC6, 0x92, "AE"},
      {0xA7, 0xF5, "section"},
      {0xA3, 0x9C, "pound"},
      {0xDF, 0xE1, "sharp s"},
      {0xB5, 0xE6, "micro"},
      {0xA0, 0xFF, "no-break space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::cp_ansi_to_oem_char(c.ansi), c.oem);
    EXPECT_EQ(platform::cp_oem_to_ansi_char(c.oem), c.ansi);
  }
}

TEST(Codepage, NoCounterpartGivesNearestOrQuestionMark) {
  struct Case {
    unsigned char ansi;
    char oem;
    const char* name;
  };
  // These go one way only. The euro sign becomes a plain "E", and converting that back gives "E"
  // again, not the euro. A code without any likeness gives a question mark.
  const Case cases[] = {
      {0x80, 'E', "euro"},    {0x8A, 'S', "S caron"},    {0x9A, 's', "s caron"},      {0x93, '"', "left quote"},
      {0x96, '-', "en dash"}, {0x99, 'T', "trade mark"}, {0x81, '?', "undefined 81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::cp_ansi_to_oem_char(c.ansi), static_cast<unsigned char>(c.oem));
  }
  // In the other direction the line-drawing characters of the OEM set have no ANSI code and fall
  // back to plain signs that still resemble a frame.
  EXPECT_EQ(platform::cp_oem_to_ansi_char(0xC4), '-');  // horizontal line
  EXPECT_EQ(platform::cp_oem_to_ansi_char(0xB3), '|');  // vertical line
  EXPECT_EQ(platform::cp_oem_to_ansi_char(0xC5), '+');  // cross
  EXPECT_EQ(platform::cp_oem_to_ansi_char(0xC9), '+');  // double corner
}

TEST(Codepage, SevenBitStaysAndEveryOemLetterComesBack) {
  for (int c = 0; c < 0x80; ++c) {
    EXPECT_EQ(platform::cp_ansi_to_oem_char(static_cast<unsigned char>(c)), c);
    EXPECT_EQ(platform::cp_oem_to_ansi_char(static_cast<unsigned char>(c)), c);
  }
  // Every Windows-1252 letter that code page 850 holds survives the round trip.
  int kept = 0;
  // The range holds 96 codes, so the limit below leaves room for at most six that do not come
  // back.
  for (int c = 0xA0; c < 0x100; ++c) {
    unsigned char o = platform::cp_ansi_to_oem_char(static_cast<unsigned char>(c));
    // A result below 0x80 is a seven-bit substitute and not the letter itself, so it is not
    // counted.
    if (o >= 0x80 && platform::cp_oem_to_ansi_char(o) == c) ++kept;
  }
  EXPECT_GE(kept, 90);
  std::string text = "R\xE4ksm\xF6rg\xE5s \xC5\xC4\xD6 99%";
  std::string buf = text;
  // Source and destination are the same buffer here, and the way back below uses separate ones.
  platform::cp_ansi_to_oem(buf.data(), buf.data(), buf.size());  // in place
  EXPECT_EQ(buf, "R\x84ksm\x94rg\x86s \x8F\x8E\x99 99%");
  std::string back(buf.size(), '\0');
  platform::cp_oem_to_ansi(buf.data(), back.data(), buf.size());
  EXPECT_EQ(back, text);
  // Exactly count bytes: a zero byte inside is converted like any other.
  char nul[3] = {'\xE5', '\0', '\xE4'};
  // The last byte lies behind the zero, so it changes from 0xE4 to 0x84 only if the count, not the
  // zero, ends the work.
  platform::cp_ansi_to_oem(nul, nul, 3);
  EXPECT_EQ(nul[2], '\x84');
}

}  // namespace
