// Printer, paper and font settings: flags, registries, serial settings text, conversions.
#include "output/settings.h"

#include <gtest/gtest.h>

#include "app/context.h"
#include "output/settings_convert.h"
#include "output/settings_serial.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace output;

namespace {

TEST(PrinterFlags, ComposedFromPrinterFields) {
  struct Case {
    int prtype, passthru, filter, filemode, formfeed, linefeed;
    uint32_t flags;
    int kind;
  };
  // Type (with passthru for type 1) picks the low bits and the other fields add theirs. Filter and
  // filemode work in reverse and set their bit when they are 0. The last row traces it: type 8
  // gives 0x14, filter 0 adds 0x400, filemode 0 adds 0x800, formfeed 1 adds 0x1000 and linefeed 1
  // adds 0x4000, together 0x5C14.
  const Case cases[] = {
      // prtype alone (filter and filemode on, so they add nothing)
      {0, 0, 1, 1, 0, 0, 0x20, 0},
      {1, 0, 1, 1, 0, 0, 0x00, 0},
      {1, 1, 1, 1, 0, 0, 0x01, 1},
      {2, 1, 1, 1, 0, 0, 0x40, 0},
      {3, 0, 1, 1, 0, 0, 0x10, 0},
      {4, 0, 1, 1, 0, 0, 0x02, 2},
      {5, 0, 1, 1, 0, 0, 0x04, 3},
      {6, 0, 1, 1, 0, 0, 0x08, 0},
      {7, 0, 1, 1, 0, 0, 0x11, 4},
      {8, 0, 1, 1, 0, 0, 0x14, 5},
      {9, 1, 1, 1, 0, 0, 0x00, 0},  // unknown type: no bits, drawn through the printer
      // the other fields
      {4, 0, 0, 1, 0, 0, 0x402, 2},
      {4, 0, 1, 0, 0, 0, 0x802, 2},
      {4, 0, 1, 1, 1, 0, 0x1002, 2},
      {4, 0, 1, 1, 2, 0, 0x2002, 2},
      {4, 0, 1, 1, 3, 0, 0x0002, 2},
      {4, 0, 1, 1, 0, 1, 0x4002, 2},
      {4, 0, 1, 1, 0, 2, 0x8002, 2},
      {8, 0, 0, 0, 1, 1, 0x5C14, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "prtype " << c.prtype << " passthru " << c.passthru << " filter " << c.filter
                                    << " filemode " << c.filemode << " formfeed " << c.formfeed << " linefeed "
                                    << c.linefeed);
    uint32_t flags = printer_flags_compose(c.prtype, c.passthru, c.filter, c.filemode, c.formfeed, c.linefeed);
    EXPECT_EQ(flags, c.flags);
    // The kind is read back from the combined flags, so pairs of bits matter: 0x01 alone is kind 1
    // and 0x10 alone kind 0, but 0x11 is kind 4. Likewise 0x04 is kind 3 and 0x14 kind 5. Testing
    // single bits first would get types 7 and 8 wrong.
    EXPECT_EQ(int(printer_device_kind(flags)), c.kind);
  }
}

TEST(PaperFlags, ComposedFromPaperFields) {
  struct Case {
    const char* name;
    int fixwidth, fixheight, prmode, mm;
    uint32_t flags;
  };
  // Fixwidth sets 0x100 when it is 0, fixheight sets 0x200 when it is 1, and prmode sets 0x1000
  // for 1 but not for 2. The millimetre bit 0x002 comes from mm or from a name with capital MM.
  // The X row has all four: 0x100 + 0x200 + 0x1000 + 0x002 = 0x1302.
  const Case cases[] = {
      {"P", 1, 0, 0, 0, 0x000},    {"P", 0, 0, 0, 0, 0x100},    {"P", 1, 1, 0, 0, 0x200},
      {"P", 1, 0, 1, 0, 0x1000},   {"P", 1, 0, 2, 0, 0x000},    {"P", 1, 0, 0, 1, 0x002},
      {"A4MM", 1, 0, 0, 0, 0x002}, {"a4mm", 1, 0, 0, 0, 0x000}, {"X", 0, 1, 1, 1, 0x1302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paper_flags_compose(c.name, c.fixwidth, c.fixheight, c.prmode, c.mm), c.flags);
  }
}

TEST(Registries, SecondRowWithSameNameReplacesInPlace) {
  bmtest::ScopedContext ctx;
  ASSERT_EQ(vprn_addprinter("ZEB", 4, "STD", 2, 0, "dev1", "drv1", "port1"), 0);
  ASSERT_EQ(vprn_setprintercodes("ZEB", "^[@", ">M"), 0);
  ASSERT_EQ(vprn_addprinter("LASER", 1, "", 0, 0, "q", "", ""), 0);
  PrinterSetting* first = vprn_findprinter("ZEB");
  ASSERT_NE(first, nullptr);

  // This add must overwrite the entry where it lies: the count stays 2, and a pointer taken
  // earlier still reaches the entry with its new values. The paper and font tests below keep their
  // pointers over an add and lean on the same rule.
  ASSERT_EQ(vprn_addprinter("ZEB", 7, "BIG", 0x11, 2, "dev2", "19200", "COM2"), 0);
  EXPECT_EQ(vprn_printercount(), 2u);
  PrinterSetting* again = vprn_findprinter("ZEB");
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->type, 7);
  EXPECT_EQ(again->device, "dev2");
  EXPECT_EQ(again->port, "COM2");
  EXPECT_EQ(again->flags, 0x11u);
  EXPECT_EQ(again->init, "");  // the codes go with a new add
  EXPECT_EQ(again->exit, "");
  EXPECT_EQ(again->tag, PrinterSetting::kMarker);

  EXPECT_EQ(vprn_findprinter("zeb"), nullptr);  // names compare with case
  EXPECT_EQ(vprn_setprintercodes("NONE", "a", "b"), 1);
  vprn_clearprinters();
  EXPECT_EQ(vprn_printercount(), 0u);
  EXPECT_EQ(vprn_findprinter("ZEB"), nullptr);
}

TEST(Registries, TextsAreCutToTheirFields) {
  bmtest::ScopedContext ctx;
  std::string long_text(200, 'x');
  ASSERT_EQ(vprn_addprinter("ABCDEFGHIJKLMNOP", 4, long_text, 2, 0, long_text, long_text, long_text), 0);
  // The 16-letter name is stored as its first 12 letters, so the lookup uses the cut form. Too
  // long a text is no error: the add returns 0 and shortens it.
  PrinterSetting* p = vprn_findprinter("ABCDEFGHIJKL");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->device.size(), 80u);
  EXPECT_EQ(p->font.size(), 15u);
  vprn_setprintercodes("ABCDEFGHIJKL", long_text, long_text);
  EXPECT_EQ(p->init.size(), 40u);
}

TEST(Registries, PaperDefaultsOnlyWithoutMillimetreMode) {
  bmtest::ScopedContext ctx;
  ASSERT_EQ(vprn_addpaper("A4", "F", "LASER", "STD", 0x100), 0);
  PaperSetting* a4 = vprn_findpaper("A4");
  ASSERT_NE(a4, nullptr);
  EXPECT_EQ(a4->cols, 80);
  EXPECT_EQ(a4->rows, 72);
  // These values differ from the defaults, so that the reset below shows. They also pin the
  // argument order: bmarg is the last margin, and the label call takes horzcols second and
  // vertrows fourth.
  vprn_setpapersize("A4", 100, 60, 1);
  vprn_setpapermargins("A4", 3, 2, 1, 4);
  vprn_setpaperlabels("A4", 2, 50, 3, 20);
  EXPECT_EQ(a4->orient, 1);
  EXPECT_EQ(a4->bmarg, 4);
  EXPECT_EQ(a4->horzcols, 50);
  EXPECT_EQ(a4->vertrows, 20);

  // Adding again without millimetre mode resets size, margins and grid.
  vprn_addpaper("A4", "F", "LASER", "STD", 0);
  EXPECT_EQ(a4->cols, 80);
  EXPECT_EQ(a4->orient, 0);
  EXPECT_EQ(a4->tmarg, 0);
  EXPECT_EQ(a4->horznos, 0);

  // A millimetre paper keeps what it had.
  vprn_setpapersize("A4", 210, 297, 0);
  vprn_addpaper("A4", "F", "LASER", "STD", 2);
  EXPECT_EQ(a4->cols, 210);
  EXPECT_EQ(a4->rows, 297);
  EXPECT_EQ(vprn_setpapersize("B5", 1, 1, 0), 1);
}

TEST(Registries, FontDefaults) {
  bmtest::ScopedContext ctx;
  ASSERT_EQ(vprn_addfont("STD", "", nullptr), 0);
  FontSetting* f = vprn_findfont("STD");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->point_size, 10);
  EXPECT_EQ(f->font.height, 13);
  EXPECT_EQ(f->font.width, 0);
  EXPECT_EQ(f->font.weight, 400);
  EXPECT_FALSE(f->font.italic || f->font.underline || f->font.strike_out);
  EXPECT_EQ(f->font.face_name, "Arial");
  EXPECT_EQ(f->tag, FontSetting::kMarker);

  platform::LogicalFont big = default_logical_font();
  big.weight = 700;
  big.face_name = "Courier";
  vprn_addfont("STD", "BOLD", &big);
  EXPECT_EQ(vprn_fontcount(), 1u);
  EXPECT_EQ(f->font.weight, 700);
  EXPECT_EQ(f->second_name, "BOLD");
  vprn_clearfonts();
  EXPECT_EQ(vprn_findfont("STD"), nullptr);
}

TEST(SerialSettings, TokensAndWords) {
  using S = SerialConfig;
  struct Case {
    const char* text;
    int baud;
    S::Parity parity;
    int data_bits;
    S::StopBits stop_bits;
    bool cts, dsr, xon;
    S::LineControl dtr, rts;
  };
  // Both lines are on unless a word asks for handshake: dsr changes dtr, cts changes rts, and hw
  // changes both.
  const S::LineControl on = S::LineControl::kOn, hs = S::LineControl::kHandshake;
  // The text holds baud, parity, data bits and stop bits between commas, then words after a slash.
  // A short baud is completed from known rates, and where several fit one is fixed: 1 gives 110,
  // not 1200, and 3 gives 300, not 38400. A number that begins no known rate, such as 7 or 96000,
  // falls back to 9600 instead of failing. A fifth value is ignored.
  const Case cases[] = {
      {"19200,e,7,2/xon", 19200, S::Parity::kEven, 7, S::StopBits::kTwo, false, false, true, on, on},
      {"96", 9600, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"1", 110, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"5", 56000, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},  // the first word it begins
      {"3", 300, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"7", 9600, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},  // begins no word
      {"96000", 9600, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"12", 1200, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"115", 115200, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"128", 128000, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"4800,n", 4800, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"4800,s", 4800, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"4800, o, 7, 1.5", 4800, S::Parity::kOdd, 7, S::StopBits::kOneAndHalf, false, false, false, on, on},
      {"4800,m,8,1", 4800, S::Parity::kMark, 8, S::StopBits::kOne, false, false, false, on, on},
      {"4800,even", 4800, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},  // longer than "e"
      {"2400,e,7,2,9", 2400, S::Parity::kEven, 7, S::StopBits::kTwo, false, false, false, on, on},
      {",,7", 9600, S::Parity::kNone, 7, S::StopBits::kOne, false, false, false, on,
       on},  // left-out values keep defaults
      {"", 9600, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on, on},
      {"9600/hw", 9600, S::Parity::kNone, 8, S::StopBits::kOne, true, true, false, hs, hs},
      {"9600/dsr", 9600, S::Parity::kNone, 8, S::StopBits::kOne, false, true, false, hs, on},
      {"9600/cts", 9600, S::Parity::kNone, 8, S::StopBits::kOne, true, false, false, on, hs},
      {"9600/xon,cts", 9600, S::Parity::kNone, 8, S::StopBits::kOne, true, false, true, on, hs},
      {"38400/HW", 38400, S::Parity::kNone, 8, S::StopBits::kOne, false, false, false, on,
       on},  // words keep their case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    S s = serial_settings_parse(c.text);
    EXPECT_EQ(s.baud, c.baud);
    EXPECT_EQ(s.parity, c.parity);
    EXPECT_EQ(s.data_bits, c.data_bits);
    EXPECT_EQ(s.stop_bits, c.stop_bits);
    EXPECT_EQ(s.out_cts, c.cts);
    EXPECT_EQ(s.out_dsr, c.dsr);
    EXPECT_EQ(s.out_xonxoff, c.xon);
    EXPECT_EQ(s.in_xonxoff, c.xon);
    EXPECT_EQ(s.dtr, c.dtr);
    EXPECT_EQ(s.rts, c.rts);
    // These hold for every text, even without flow control; 0x11 and 0x13 are the ASCII control
    // characters DC1 and DC3.
    EXPECT_TRUE(s.binary);
    EXPECT_EQ(s.xon_char, 0x11);
    EXPECT_EQ(s.xoff_char, 0x13);
  }
}

TEST(Conversion, ByFilterType) {
  bmtest::ScopedContext ctx;
  // Table 6 and 7 as the loader fills them: a few positions are enough here.
  app().char_tables[6][0x91] = 0x84;  // æ of the PC code page becomes ä
  // Table 7 is indexed by the input byte itself, table 6 by the byte after the step to OEM. So é
  // stands here at its ANSI position 0xE9, but æ above at its PC position 0x91.
  app().char_tables[7][0xE9] = 0x82;  // é
  struct Case {
    int filter_type;
    uint32_t flags;
    std::string in, out;
  };
  // Flag 0x400, which printer_flags_compose sets when filter is 0, turns types 3 and 6 into a
  // plain copy but does not stop type 2. For type 6 without it, æ goes from 0xE6 to 0x91 in OEM,
  // and table 6 makes that 0x84.
  const Case cases[] = {
      {0, 0, "A{|}\xE9", "A{|}\xE9"},                   // table 0: the identity
      {3, 0, "A{|}[\\]", "A\x84\x94\x86\x8E\x99\x8F"},  // seven-bit Swedish letters
      {3, 0x400, "A{|}", "A{|}"},                       // no filter: a plain copy
      {7, 0, "\xE9", "\x82"},
      {2, 0, "\xE4\xF6\xE9", "\x84\x94\x82"},      // ANSI to OEM
      {2, 0x400, "\xE4\xF6\xE9", "\x84\x94\x82"},  // still converts without the filter
      {1, 0, "\x84\x94\x82", "\xE4\xF6\xE9"},      // OEM to ANSI
      {6, 0, "\xE6", "\x84"},                      // to OEM (0x91), then table 6
      {6, 0x400, "\xE6\xE4", "\xE6\xE4"},          // nothing at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "filter type " << c.filter_type << " flags " << c.flags);
    // Adding P again replaces the previous row's entry, so each row converts with its own flags
    // and filter type.
    vprn_addprinter("P", 4, "", c.flags, c.filter_type, "", "", "");
    std::string out(c.in.size(), '\0');
    printer_convert(*vprn_findprinter("P"), c.in.data(), out.data(), c.in.size());
    EXPECT_EQ(out, c.out);
    std::string in_place = c.in;
    // Source and target may be the same buffer, since each byte gives exactly one byte.
    printer_convert(*vprn_findprinter("P"), in_place.data(), in_place.data(), in_place.size());
    EXPECT_EQ(in_place, c.out);
  }
}

TEST(Conversion, ExactlyTheGivenCount) {
  bmtest::ScopedContext ctx;
  vprn_addprinter("P", 4, "", 0, 3, "", "", "");
  char buf[] = "{{{{";
  // The count sets the end, not the closing zero byte: two of the four brackets are converted and
  // the rest stay.
  printer_convert(*vprn_findprinter("P"), buf, buf, 2);
  EXPECT_EQ(std::string(buf), "\x84\x84{{");
}

}  // namespace
