// Bar codes drawn on a picture and read back by a real bar-code reader, and the pixel sizes
// of the drawing on the recording surface.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/output/barcode_support.h"
#include "tests/support/test_support.h"

using namespace output;

namespace {

using bartest::Canvas;
using bartest::node;
using bartest::rects_of;

class BarcodeDecode : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  bmtest::TempDir dir_;
};

TEST_F(BarcodeDecode, ReaderReadsWhatWasDrawn) {
  BM_REQUIRE_TOOL("zbarimg");
  struct Case {
    const char* name;
    BarcodeQueueItem bar;
    const char* decoded;  // the reader's "type:data"
  };
  const Case cases[] = {
      {"code 128 in set C then B", node('F', "1234ABC", {110, 0, 0, 0}, 15), "CODE-128:1234ABC"},
      {"code 128 lower case and digits", node('F', "order-778899x", {110, 0, 0, 0}, 15), "CODE-128:order-778899x"},
      {"code 128 forced set A", node('F', "ABC", {110, 0, 0, 0}, 15, 10), "CODE-128:ABC"},
      {"code 39", node('B', "BM-2026.5", {1, 1, 3, 3}, 60), "CODE-39:BM-2026.5"},
      {"interleaved 2 of 5", node('A', "12345678", {1, 1, 3, 3}, 60), "I2/5:12345678"},
      {"EAN-13", node('D', "4006381333931", {100, 0, 0, 0}, 20), "EAN-13:4006381333931"},
      {"EAN-8", node('D', "96385074", {100, 0, 0, 0}, 20), "EAN-8:96385074"},
      // Given without their check digit, EAN texts get it.
      {"EAN-13 of twelve digits", node('D', "400638133393", {100, 0, 0, 0}, 20), "EAN-13:4006381333931"},
      {"EAN-8 of seven digits", node('D', "9638507", {100, 0, 0, 0}, 20), "EAN-8:96385074"},
      // An odd count of digits gets its 0 in front, not at the end.
      {"interleaved 2 of 5, odd", node('A', "24158", {1, 1, 3, 3}, 60), "I2/5:024158"},
      // Lower case is carried as capitals.
      {"code 39 mixed case", node('B', "Mixed Case", {1, 1, 3, 3}, 60), "CODE-39:MIXED CASE"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string png = dir_ / ("bar" + std::to_string(i++) + ".png");
    {
      Canvas canvas(platform::make_image_dc(png, 1400, 500, 300));
      auto& dc = *canvas.d.dc();
      ASSERT_TRUE(dc.start_doc("bars"));
      ASSERT_TRUE(dc.start_page());
      EXPECT_TRUE(fr_draw_barcode(canvas.d, 150, 100, c.bar));
      dc.end_page();
      dc.end_doc();
    }
    bmtest::RunResult r = bmtest::run(bmtest::tool_path("zbarimg"), {"--quiet", png});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.decoded) + "\n");
  }
}

TEST(BarcodeSizes, PixelsFollowTheDeviceResolution) {
  // Width-coded kinds: an element of w/300 inch is 2w + 1 pixels, bars 5 x height tall;
  // Code 128: modules of a percentage of a third of a millimetre, the height in millimetres.
  struct Case {
    const char* name;
    BarcodeQueueItem bar;
    int dpi;
    int first_bar_pixels;  // width of the first bar
    int bar_height;
  };
  const Case cases[] = {
      {"code 39 at 300 dpi", node('B', "1", {1, 1, 3, 3}, 10), 300, 3, 50},
      {"code 39 at 600 dpi", node('B', "1", {1, 1, 3, 3}, 10), 600, 5, 100},
      {"code 128 default module", node('F', "A", {0, 0, 0, 0}, 10), 300, 2 * 4, 118},
      {"code 128 module 200 percent", node('F', "A", {200, 0, 0, 0}, 10), 300, 2 * 8, 118},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 2480 * c.dpi / 300, h = 3508 * c.dpi / 300;
    auto rec = std::make_unique<platform::RecordingDC>(w, h, c.dpi);
    platform::RecordingDC* seen = rec.get();
    Canvas canvas(std::move(rec));
    ASSERT_TRUE(fr_draw_barcode(canvas.d, 10, 20, c.bar));
    // The first bar: one rectangle from x = 10, in one black fill of all bars.
    std::vector<platform::Rect> bars = rects_of(*seen);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars[0].left, 10);
    EXPECT_EQ(bars[0].top, 20);
    EXPECT_EQ(bars[0].width(), c.first_bar_pixels);
    EXPECT_EQ(bars[0].height(), c.bar_height);
    EXPECT_EQ(seen->lines()[0].rfind("fill_rects ", 0), 0u);
    EXPECT_NE(seen->lines()[0].find(" 0x000000"), std::string::npos);
  }
}

TEST(BarcodeSizes, EanDigitsUnderTheHalvesAndDotCodeDots) {
  auto rec = std::make_unique<platform::RecordingDC>(2480, 3508, 300);
  platform::RecordingDC* seen = rec.get();
  Canvas canvas(std::move(rec));
  ASSERT_TRUE(fr_draw_barcode(canvas.d, 200, 100, node('D', "4006381333931", {100, 0, 0, 0}, 20)));
  std::vector<std::string> texts;
  for (const std::string& l : seen->lines())
    if (l.rfind("draw_text", 0) == 0) texts.push_back(l.substr(l.rfind(' ') + 1));
  // The first digit left of the symbol, then the two halves.
  EXPECT_EQ(texts, (std::vector<std::string>{"006381", "333931", "4"}));
  seen->clear();
  ASSERT_TRUE(fr_draw_barcode(canvas.d, 0, 0, node('O', std::string(24, 'B'), {0, 0, 0, 0}, 0)));
  size_t ellipses = 0;
  for (const std::string& l : seen->lines()) ellipses += l.rfind("ellipse", 0) == 0;
  // Three columns of nine dots and the fixed column of eight.
  EXPECT_EQ(ellipses, 3u * 9 + 8);
}

TEST(BarcodeSizes, UnknownTypeDrawsNothing) {
  Canvas canvas(std::make_unique<platform::RecordingDC>(2480, 3508, 300));
  auto* rec = static_cast<platform::RecordingDC*>(canvas.d.dc());
  EXPECT_FALSE(fr_draw_barcode(canvas.d, 0, 0, node('Z', "123", {1, 1, 3, 3}, 10)));
  EXPECT_TRUE(rec->lines().empty());
}

// A form can ask for bars far wider than the page; what lies off the page is left out
// (drawing it all once took a fuzzed form minutes), and what is on the page is drawn.
TEST(BarcodeSizes, BarsFarWiderThanThePageStopAtItsEdge) {
  struct Case {
    const char* label;
    BarcodeQueueItem bar;
  } cases[] = {
      {"code 128, huge modules", node('F', "HUGE", {2000000, 0, 0, 0}, 10)},
      {"code 39, huge elements", node('B', "HUGE", {900000, 900000, 900000, 900000}, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Canvas canvas(std::make_unique<platform::RecordingDC>(2480, 3508, 300));
    auto* rec = static_cast<platform::RecordingDC*>(canvas.d.dc());
    ASSERT_TRUE(fr_draw_barcode(canvas.d, 10, 20, c.bar));
    std::vector<platform::Rect> bars = rects_of(*rec);
    ASSERT_FALSE(bars.empty());
    // The first bar covers the rest of the page and stops within twice its width.
    EXPECT_EQ(bars[0].left, 10);
    EXPECT_GT(bars[0].right, 2480);
    for (const platform::Rect& r : bars) EXPECT_LE(r.right, 2 * 2480);
  }
}

}  // namespace
