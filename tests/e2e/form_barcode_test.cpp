// Bar codes of form jobs through the real program, read back from the rendered PDF pages by
// zbarimg and ZXingReader: codes in cells on every kind of printer drawn on, the mended
// data of the 1D kinds, the human-readable line, and the 2D kinds with GS1 content.
#include <gtest/gtest.h>

#include "tests/e2e/form_support.h"

namespace {

using formtest::bar;
using formtest::item;

const std::vector<std::pair<std::string, int>> kFields = {{"code", 40}, {"gs1", 60}};

class FormBarcode : public testing::Test {
 protected:
  void install(const std::string& prtype = "1") {
    home_.install({formtest::pdf_printer("PDF", pdf_, prtype)}, {formtest::mm_paper("A4", "PDF")}, "PDF", "A4");
  }
  bmtest::RunResult print(const std::string& items, const std::string& bars, int bar_rows,
                          const std::vector<formtest::Row>& rows = {{{"code", "BM-4711"}}}) {
    std::remove(pdf_.c_str());
    return home_.run(jobtest::job(formtest::form_job(kFields, rows, formtest::vformat(items, bars, bar_rows))));
  }
  // The page (or a part of it) at 200 dpi, enough for bars of a quarter millimetre.
  std::string png(double x = -1, double y = 0, double w = 0, double h = 0) {
    return formtest::page_png(pdf_, 1, 200, home_.home() + "/page" + std::to_string(++pngs_), x, y, w, h);
  }
  formtest::FormHome home_;
  std::string pdf_ = home_.home() + "/codes.pdf";
  int pngs_ = 0;
};

TEST_F(FormBarcode, CodesInACellPrintOnEveryPrinterDrawnOn) {
  BM_REQUIRE_TOOL("zbarimg");
  BM_REQUIRE_TOOL("pdftoppm");
  // PRTYPE 3 and 6 are printers drawn on with kind bits of their own: a code in its cell is
  // drawn at once there too; a queued one (a "^B" text) only where the kind bits are 0.
  struct Case {
    const char* prtype;
    std::vector<std::string> read;
  } cases[] = {
      {"1", {"CODE-128:BM-4711", "CODE-39:Q123"}},
      {"3", {"CODE-128:BM-4711"}},
      {"6", {"CODE-128:BM-4711"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("PRTYPE " + std::string(c.prtype));
    install(c.prtype);
    bmtest::RunResult r = print(
        item("d", "20", "20", 15, 80, "B1", "data.code", "") + item("T", "60", "20", 0, 0, "-", "-", "^BB1133,15,Q123"),
        bar('1', 'F', {110}, 15), 1);
    ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
    EXPECT_EQ(formtest::zbar(png()), c.read);
  }
}

TEST_F(FormBarcode, OneDimensionalDataIsCarriedAsWrittenOrRefused) {
  BM_REQUIRE_TOOL("zbarimg");
  BM_REQUIRE_TOOL("pdftoppm");
  install();
  // The width-coded kinds take narrow bar, narrow space, wide bar and wide space in 1/300 inch.
  std::string bars = bar('1', 'A', {1, 1, 3, 3}, 12) + bar('2', 'B', {1, 1, 3, 3}, 12) + bar('3', 'D', {100}, 20);
  std::string items =
      item("t", "20", "20", 15, 150, "B1", "-", "24158") + item("t", "45", "20", 15, 150, "B2", "-", "Mixed Case") +
      item("t", "70", "20", 15, 150, "B2", "-", "AB!") + item("t", "95", "20", 25, 100, "B3", "-", "400638133393") +
      item("t", "130", "20", 25, 100, "B3", "-", "4006381333932");
  bmtest::RunResult r = print(items, bars, 3);
  ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
  // Odd interleaved 2 of 5 padded in front, Code 39 in capitals, the EAN's check digit added;
  // the refused Code 39 and the EAN with a wrong check digit are not read.
  EXPECT_EQ(formtest::zbar(png()),
            (std::vector<std::string>{"CODE-39:MIXED CASE", "EAN-13:4006381333931", "I2/5:024158"}));
  std::string log = home_.log();
  EXPECT_NE(log.find("Bar code not printed: Code 39 cannot carry \"!\" in AB!"), std::string::npos) << log;
  EXPECT_NE(log.find("Bar code check digit wrong: EAN 4006381333932 should end in 1"), std::string::npos) << log;
}

TEST_F(FormBarcode, AReadableLineUnderTheBarsWhenTheEntryAsksForIt) {
  BM_REQUIRE_TOOL("pdftotext");
  BM_REQUIRE_TOOL("zbarimg");
  install();
  std::string bars = bar('1', 'F', {110}, 12, "<readable>1</readable>") + bar('2', 'F', {110}, 12) +
                     bar('3', 'B', {1, 1, 3, 3}, 12, "<readable>1</readable>");
  std::string items = item("d", "20", "20", 20, 120, "B1", "data.code", "") +
                      item("t", "50", "20", 20, 120, "B2", "-", "NOT-SHOWN-42") +
                      item("t", "80", "20", 20, 150, "B3", "-", "shown39");
  bmtest::RunResult r = print(items, bars, 3);
  ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
  std::string text = formtest::pdf_text(pdf_, home_.home() + "/out.txt");
  EXPECT_NE(text.find("BM-4711"), std::string::npos) << text;
  EXPECT_NE(text.find("SHOWN39"), std::string::npos) << text;
  EXPECT_EQ(text.find("NOT-SHOWN-42"), std::string::npos) << text;
  // The line does not disturb the reading of the bars.
  EXPECT_EQ(formtest::zbar(png()),
            (std::vector<std::string>{"CODE-128:BM-4711", "CODE-128:NOT-SHOWN-42", "CODE-39:SHOWN39"}));
}

TEST_F(FormBarcode, TwoDimensionalCodesAreReadFromThePage) {
  BM_REQUIRE_TOOL("ZXingReader");
  BM_REQUIRE_TOOL("zbarimg");
  BM_REQUIRE_TOOL("pdftoppm");
  install();
  const std::string gs1 = "(01)09501101530003(17)251231(10)LOT42";
  // QR and Data Matrix modules of 0.5 mm; PDF417 of 0.33 mm in four data columns.
  std::string bars = bar('1', 'Q', {150}, 0) + bar('2', 'q', {150}, 0) + bar('3', 'M', {150}, 0) +
                     bar('4', 'm', {150}, 0) + bar('5', 'P', {100, 0, 4}, 0);
  // Each code in a cell of its own, 60 mm apart; GS1 data comes from the table.
  std::string items =
      item("d", "20", "20", 40, 40, "B1", "data.code", "") + item("d", "20", "110", 40, 40, "B2", "data.gs1", "") +
      item("d", "90", "20", 40, 40, "B3", "data.code", "") + item("d", "90", "110", 40, 40, "B4", "data.gs1", "") +
      item("t", "160", "20", 40, 150, "B5", "-", "Delivery 4711 to Lund Tools");
  bmtest::RunResult r = print(items, bars, 5, {{{"code", "BM-4711 \xC5kesson"}, {"gs1", gs1}}});
  ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
  struct Case {
    const char* name;
    double x, y;
    const char* format;
    const char* text;
    const char* identifier;
  } cases[] = {
      {"QR Code", 20, 20, "QRCode", "BM-4711 \xC3\x85kesson", "]Q1"},
      {"GS1 QR Code", 110, 20, "QRCode", "01095011015300031725123110LOT42", "]Q3"},
      {"Data Matrix", 20, 90, "DataMatrix", "BM-4711 \xC3\x85kesson", "]d1"},
      {"GS1 Data Matrix", 110, 90, "DataMatrix", "01095011015300031725123110LOT42", "]d2"},
      {"PDF417", 15, 155, "PDF417", "Delivery 4711 to Lund Tools", "]L2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The part of the page around the code, as a hand scanner aimed at it would see it.
    bool wide = c.format == std::string("PDF417");
    std::string part = png(c.x - 4, c.y - 4, wide ? 180 : 22, wide ? 50 : 22);
    bmtest::RunResult z = bmtest::run(bmtest::tool_path("ZXingReader"), {"-format", c.format, part});
    EXPECT_NE(z.out.find(std::string("Text:       \"") + c.text + "\""), std::string::npos) << z.out;
    EXPECT_NE(z.out.find(std::string("Identifier: ") + c.identifier), std::string::npos) << z.out;
  }
  // zbarimg reads the QR Codes (it has no Data Matrix or PDF417 reader): the GS1 one gives its
  // data with the group separators as the standard writes them.
  std::vector<std::string> read = formtest::zbar(png());
  ASSERT_EQ(read.size(), 2u) << testing::PrintToString(read);
  EXPECT_EQ(read[0], "QR-Code:01095011015300031725123110LOT42");
  EXPECT_EQ(read[1], "QR-Code:BM-4711 \xC3\x85kesson");
}

}  // namespace
