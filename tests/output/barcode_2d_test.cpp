// 2D bar codes of forms (QR Code, Data Matrix, PDF417 and their GS1 forms) drawn on a picture
// and read back by real readers; sizes, quiet zone and refused data on the recording surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "output/form_render_2d.h"
#include "tests/output/barcode_support.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace output;

namespace {

using bartest::Canvas;
using bartest::node;
using bartest::rects_of;

// The symbol drawn in the middle of a 600 x 600 picture (the Data Matrix reader looks for a
// symbol from the middle of the picture outwards).
std::string draw_png(const std::string& png, const BarcodeQueueItem& n) {
  auto rec = std::make_unique<platform::RecordingDC>(600, 600, 300);
  platform::RecordingDC* seen = rec.get();
  Canvas probe(std::move(rec));
  EXPECT_TRUE(fr_draw_barcode(probe.d, 0, 0, n));
  int right = 0, bottom = 0;
  for (const platform::Rect& r : rects_of(*seen)) {
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
  Canvas canvas(platform::make_image_dc(png, 600, 600, 300));
  auto& dc = *canvas.d.dc();
  dc.start_doc("2d");
  dc.start_page();
  EXPECT_TRUE(fr_draw_barcode(canvas.d, (600 - right) / 2, (600 - bottom) / 2, n));
  dc.end_page();
  dc.end_doc();
  return png;
}

class Barcode2D : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  bmtest::ScopedContext ctx_;
};

TEST_F(Barcode2D, ReadersReadWhatWasDrawn) {
  BM_REQUIRE_TOOL("ZXingReader");
  struct Case {
    const char* name;
    BarcodeQueueItem bar;
    const char* format;  // as ZXingReader names it
    const char* text;    // GS1 content as the reader gives it: without parentheses
    const char* identifier = "";
  } cases[] = {
      {"QR Code", node('Q', "https://example.com/order/4711"), "QRCode", "https://example.com/order/4711"},
      {"QR Code, level H", node('Q', "ORDER 4711", {0, 4, 0, 0}), "QRCode", "ORDER 4711"},
      {"QR Code, Latin letters", node('Q', "\xC5kesson & S\xF6ner"), "QRCode", "\xC3\x85kesson & S\xC3\xB6ner"},
      {"GS1 QR Code", node('q', "(01)09501101530003(17)250101(10)AB12"), "QRCode", "01095011015300031725010110AB12",
       "]Q3"},
      {"Data Matrix", node('M', "ART-0042-XL"), "DataMatrix", "ART-0042-XL"},
      {"GS1 Data Matrix", node('m', "(01)09501101530003(21)12345"), "DataMatrix", "01095011015300032112345", "]d2"},
      {"PDF417", node('P', "Delivery 4711 to Lund Tools", {100, 0, 4, 0}), "PDF417", "Delivery 4711 to Lund Tools"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string png = draw_png(ctx_ / ("code" + std::to_string(i++) + ".png"), c.bar);
    bmtest::RunResult r = bmtest::run(bmtest::tool_path("ZXingReader"), {"-format", c.format, png});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("Text:       \"") + c.text + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("Format:     ") + c.format), std::string::npos) << r.out;
    // GS1 symbols say so with their symbology identifier.
    if (*c.identifier) {
      EXPECT_NE(r.out.find(std::string("Identifier: ") + c.identifier), std::string::npos) << r.out;
    }
  }
}

TEST_F(Barcode2D, ZbarReadsTheQrCodes) {
  BM_REQUIRE_TOOL("zbarimg");
  std::string png = draw_png(ctx_ / "qr.png", node('Q', "BM-2026-0001"));
  bmtest::RunResult r = bmtest::run(bmtest::tool_path("zbarimg"), {"--quiet", png});
  EXPECT_EQ(r.out, "QR-Code:BM-2026-0001\n") << r.err;
}

TEST_F(Barcode2D, ModulesStandInsideTheQuietZone) {
  // 21 x 21 modules (version 1) of 150 % of a third of a millimetre: 6 pixels at 300 dpi, the
  // first dark module (the finder's corner) four modules in.
  auto rec = std::make_unique<platform::RecordingDC>(2480, 3508, 300);
  platform::RecordingDC* seen = rec.get();
  Canvas canvas(std::move(rec));
  ASSERT_TRUE(fr_draw_barcode(canvas.d, 10, 20, node('Q', "1")));
  ASSERT_FALSE(seen->lines().empty());
  EXPECT_EQ(seen->lines()[0].rfind("fill_rects ", 0), 0u) << seen->lines()[0];
  platform::Rect first;
  ASSERT_EQ(
      std::sscanf(seen->lines()[1].c_str(), "  rect %d,%d,%d,%d", &first.left, &first.top, &first.right, &first.bottom),
      4);
  int m = fr_module_pixels(canvas.d, 150);
  EXPECT_EQ(m, 6);
  EXPECT_EQ(first.left, 10 + 4 * m);
  EXPECT_EQ(first.top, 20 + 4 * m);
  EXPECT_EQ(first.width(), 7 * m);  // the finder's top row
  EXPECT_EQ(first.height(), m);
}

TEST_F(Barcode2D, DataTheSymbologyCannotCarryIsLoggedAndDrawsNothing) {
  auto rec = std::make_unique<platform::RecordingDC>(2480, 3508, 300);
  platform::RecordingDC* seen = rec.get();
  Canvas canvas(std::move(rec));
  struct Case {
    const char* name;
    BarcodeQueueItem bar;
    const char* logged;
  } cases[] = {
      {"bad GS1 data", node('q', "(01)123"), "Bar code not printed: GS1 QR Code: "},
      {"too long for QR", node('Q', std::string(8000, '7')), "Bar code not printed: QR Code: "},
      {"empty", node('M', ""), "Bar code not printed: Data Matrix: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen->clear();
    std::remove(path_resolve("plog.txt").c_str());
    EXPECT_TRUE(fr_draw_barcode(canvas.d, 0, 0, c.bar));
    EXPECT_TRUE(seen->lines().empty());
    std::string log = bmtest::file_exists(path_resolve("plog.txt")) ? bmtest::read_file(path_resolve("plog.txt")) : "";
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

}  // namespace
