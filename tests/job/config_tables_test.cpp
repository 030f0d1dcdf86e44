// Loading printer and paper definitions from the configuration tables; character tables; proxy.
#include "job/config_tables.h"

#include <gtest/gtest.h>

#include "app/context.h"
#include "job/vsys.h"
#include "output/settings.h"
#include "tests/job/config_fixture.h"

using namespace core;
using namespace store;
using namespace output;
using namespace job;

namespace {

using bmtest::Installation;

// Writes configuration tables as files into a temporary installation, loads them as a job start
// does and checks the printer, paper, font and proxy settings that result. The order matters:
// in.table() writes the files, in.start() loads the definitions and opens the tables, and only
// then are settings looked up by name or the proxy read. The printer registries outlive a single
// lookup, so the installation clears them when it is destroyed. The character tables and the
// system table need no files, and their tests use just a context.
TEST(LoadDefinitions, PrintersFromTheirRows) {
  Installation in;
  in.table("printer", {
                          {{"NAME", "ZEB"},
                           {"TYPE", "1"},
                           {"PRTYPE", "4"},
                           {"PASSTHRU", "1"},
                           {"FILTER", "1"},
                           {"FILTERTYPE", "7"},
                           {"PORT", "ignored"},
                           {"UNIT", "socket://127.0.0.1:9100"},
                           {"INIT", "^XA"},
                           {"EXIT", "^XZ"},
                           {"FILEMODE", "1"},
                           {"LINEFEED", "1"}},
                          {{"NAME", "LASER"},
                           {"PRTYPE", "1"},
                           {"PASSTHRU", "0"},
                           {"FILTER", "0"},
                           {"DEVICE", "office"},
                           {"DRIVER", "drv"},
                           {"PORT", "p.pdf"},
                           {"UNIT", "u"},
                           {"FONT", "STD"}},
                          {{"NAME", "COM"},
                           {"PRTYPE", "7"},
                           {"FILTER", "1"},
                           {"DRIVER", "19200,e,7,2/xon"},
                           {"UNIT", "COM2"},
                           {"FORMFEED", "2"}},
                          {{"NAME", "ZEB"}, {"TYPE", "1"}, {"PRTYPE", "8"}, {"UNIT", "out.xml"}},  // replaces
                      });
  in.start();
  // Four rows give three printers, because the second ZEB row replaces the first.
  EXPECT_EQ(vprn_printercount(), 3u);

  PrinterSetting* zeb = vprn_findprinter("ZEB");
  ASSERT_NE(zeb, nullptr);
  EXPECT_EQ(zeb->type, 8);
  // Nothing of the first ZEB row survives: its flags 0x2 and 0x4000, seen when that row is loaded
  // alone, are missing here, and INIT is empty again.
  EXPECT_EQ(zeb->flags, 0x14u | 0x400 | 0x800);
  EXPECT_EQ(zeb->port, "out.xml");
  EXPECT_EQ(zeb->init, "");

  PrinterSetting* laser = vprn_findprinter("LASER");
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->flags, 0x400u | 0x800);
  EXPECT_EQ(laser->device, "office");
  EXPECT_EQ(laser->driver, "drv");
  EXPECT_EQ(laser->port, "p.pdf");  // UNIT goes into PORT only for the kinds 4 to 8
  EXPECT_EQ(laser->font, "STD");

  PrinterSetting* com = vprn_findprinter("COM");
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(com->flags, 0x11u | 0x800 | 0x2000);
  // Kind 7 lies in the range where UNIT supplies the port, while the line settings in DRIVER are
  // kept as one text.
  EXPECT_EQ(com->port, "COM2");
  EXPECT_EQ(com->driver, "19200,e,7,2/xon");

  // The test writes no font table, yet STD exists with size 10. Loading creates it even when the
  // printer table is missing too, as the font count in the test with missing tables shows.
  FontSetting* std_font = vprn_findfont("STD");
  ASSERT_NE(std_font, nullptr);
  EXPECT_EQ(std_font->point_size, 10);
  EXPECT_EQ(vprn_fontcount(), 1u);
}

TEST(LoadDefinitions, PrinterCodesAndFirstRowFlags) {
  Installation in;
  // This is the first ZEB row from the test above, now alone, so its filter, codes and flags can
  // be checked before another row replaces them.
  in.table("printer", {{{"NAME", "ZEB"},
                        {"TYPE", "1"},
                        {"PRTYPE", "4"},
                        {"PASSTHRU", "1"},
                        {"FILTER", "1"},
                        {"FILTERTYPE", "7"},
                        {"UNIT", "zpl.out"},
                        {"INIT", "^XA"},
                        {"EXIT", "^XZ"},
                        {"FILEMODE", "1"},
                        {"LINEFEED", "1"}}});
  in.start();
  PrinterSetting* zeb = vprn_findprinter("ZEB");
  ASSERT_NE(zeb, nullptr);
  EXPECT_EQ(zeb->flags, 0x2u | 0x4000);
  EXPECT_EQ(zeb->filter_type, 7);
  EXPECT_EQ(zeb->port, "zpl.out");
  EXPECT_EQ(zeb->init, "^XA");
  EXPECT_EQ(zeb->exit, "^XZ");
  // Filter type 7 copies character table 7 as the loader filled it.
  EXPECT_EQ(zeb->conversion[0xE9], 0x82);
}

TEST(LoadDefinitions, PapersFromTheirRows) {
  Installation in;
  // The rows cover a paper with few fields, one with margins and a label grid, and one with only a
  // name. A field left out of a row is missing from the XML as well, so the last paper shows what
  // the loader makes of absent values.
  in.table("paper", {
                        {{"NAME", "A4MM"},
                         {"TYPE", "F"},
                         {"PRINTER", "LASER"},
                         {"FONT", "STD"},
                         {"FIXWIDTH", "1"},
                         {"COLS", "210"},
                         {"ROWS", "297"},
                         {"TMARG", "10"},
                         {"LMARG", "15"}},
                        {{"NAME", "TLA1"},
                         {"TYPE", "T"},
                         {"PRINTER", "ZEB"},
                         {"FIXWIDTH", "0"},
                         {"FIXHEIGHT", "1"},
                         {"PRMODE", "1"},
                         {"COLS", "100"},
                         {"ROWS", "50"},
                         {"ORIENT", "1"},
                         {"TMARG", "3"},
                         {"LMARG", "2"},
                         {"RMARG", "1"},
                         {"BMARG", "4"},
                         {"HORZNOS", "2"},
                         {"HORZCOLS", "50"},
                         {"VERTNOS", "1"},
                         {"VERTROWS", "50"}},
                        {{"NAME", "PLAIN"}},
                    });
  in.start();
  PaperSetting* a4 = vprn_findpaper("A4MM");
  ASSERT_NE(a4, nullptr);
  // Only FIXWIDTH is set in this row, and the flags hold the single value 2.
  EXPECT_EQ(a4->flags, 2u);
  EXPECT_EQ(a4->cols, 210);
  EXPECT_EQ(a4->rows, 297);
  EXPECT_EQ(a4->printer, "LASER");
  EXPECT_EQ(a4->lmarg, 15);

  PaperSetting* tla = vprn_findpaper("TLA1");
  ASSERT_NE(tla, nullptr);
  // This row has FIXHEIGHT and PRMODE set but FIXWIDTH 0, so the flag 2 of the paper above is
  // absent.
  EXPECT_EQ(tla->flags, 0x100u | 0x200 | 0x1000);
  EXPECT_EQ(tla->orient, 1);
  EXPECT_EQ(tla->tmarg, 3);
  EXPECT_EQ(tla->bmarg, 4);
  EXPECT_EQ(tla->horznos, 2);
  EXPECT_EQ(tla->horzcols, 50);
  EXPECT_EQ(tla->vertrows, 50);

  // The loader sets the size from the table after the defaults of a non-millimetre paper.
  PaperSetting* plain = vprn_findpaper("PLAIN");
  ASSERT_NE(plain, nullptr);
  // Absent COLS and ROWS read as 0 and overwrite the defaults, so a row that needs a usable size
  // has to give both.
  EXPECT_EQ(plain->cols, 0);
  EXPECT_EQ(plain->rows, 0);
}

TEST(LoadDefinitions, MissingTablesLeaveEmptyRegistries) {
  Installation in;
  // The old entries are registered before the load, so the zero counts below prove that loading
  // empties the registries even if it finds no table to read.
  vprn_addprinter("OLD", 4, "", 2, 0, "", "", "");
  vprn_addpaper("OLD", "T", "", "", 0);
  in.start();
  EXPECT_EQ(vprn_printercount(), 0u);
  EXPECT_EQ(vprn_papercount(), 0u);
  EXPECT_EQ(vprn_fontcount(), 1u);
  // A table without a file gives a null pointer, so callers must check before they use it.
  EXPECT_EQ(config_table("users.t"), nullptr);
}

TEST(LoadDefinitions, CharacterTablesSixAndSeven) {
  bmtest::ScopedContext ctx;
  config_fill_char_tables();
  // These are references into the context's own tables, so they are valid only while ctx lives.
  const auto& t6 = app().char_tables[6];
  const auto& t7 = app().char_tables[7];
  struct Case {
    int table, position, value;
  };
  // The position is the incoming character code and the value is what replaces it: table 6 turns
  // 145 into 132, and table 7 turns 233 into 0x82, which is 130. Positions such as 65 map to
  // themselves, which guards against entries left at zero.
  const Case cases[] = {
      {6, 145, 132},  {6, 146, 142},  {6, 155, 148},  {6, 157, 153},
      {6, 144, 144},  {6, 65, 65},    {7, 131, 0x9F},  // the florin sign
      {7, 233, 0x82}, {7, 196, 0x8E}, {7, 246, 0x94}, {7, 255, 0x98},
      {7, 161, 0xAD}, {7, 173, 173},  // the soft hyphen and the micro sign keep their places
      {7, 181, 181},  {7, 160, 160},  {7, 130, 130},  {7, 65, 65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "table " << c.table << " position " << c.position);
    EXPECT_EQ((c.table == 6 ? t6 : t7)[c.position], c.value);
  }
}

TEST(Proxy, TakenFromTheProperties) {
  struct Case {
    const char* use;
    bool on;
    const char* url;
    const char* bypass;
  };
  // Both cases store the same address and exceptions. With PROXYUSE 0 they must stay empty in the
  // result, so a stored address does not appear while the proxy is switched off.
  const Case cases[] = {
      {"1", true, "proxy.example:8080", "localhost"},
      {"0", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use);
    // A new installation for each case keeps the record of one case out of the next.
    Installation in;
    in.table("tovprop", {{{"PROXYUSE", c.use}, {"PROXYURL", "proxy.example:8080"}, {"PROXYBYPASS", "localhost"}}});
    in.start();
    // Reads the record from the opened table, so it has to follow start().
    config_read_proxy();
    EXPECT_EQ(config_proxy().use, c.on);
    EXPECT_EQ(config_proxy().url, c.url);
    EXPECT_EQ(config_proxy().bypass, c.bypass);
  }
}

TEST(Proxy, NothingWithoutProperties) {
  Installation in;
  // The table exists here but has no records, so the proxy stays off and its address empty.
  in.table("tovprop", {});
  in.start();
  config_read_proxy();
  EXPECT_FALSE(config_proxy().use);
  EXPECT_EQ(config_proxy().url, "");
}

TEST(SystemTable, BuiltFromItsText) {
  bmtest::ScopedContext ctx;
  TableHandle t = vsys_build();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(tb_name(t), "vsys");
  EXPECT_EQ(tb_fieldcount(t), 5);
  EXPECT_EQ(tb_used(t), 0);
  const char* names[] = {"LHX", "LHY", "X", "Y", "PAGE"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(tb_fieldindex(t, names[i]), i);
    EXPECT_EQ(tb_field(t, i)->offset, 4 * i);
    EXPECT_EQ(tb_field(t, i)->label, names[i]);
  }
}

}  // namespace
