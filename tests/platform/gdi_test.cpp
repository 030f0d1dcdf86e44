// Drawing surfaces: the recording device, pictures checked pixel by pixel, PDF files read
// back with pdftotext, and a document printed through a private scheduler.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "platform/gdi_recording.h"
#include "platform/spool.h"
#include "tests/support/cupsd.h"
#include "tests/support/test_support.h"

namespace {

using platform::BkMode;
using platform::BrushKind;
using platform::BrushSpec;
using platform::DeviceCap;
using platform::LogicalFont;
using platform::PenSpec;
using platform::Rect;
using platform::rgb;

// Runs once before the first test of the suite, so the variable is in place before these tests
// first make a device. The tests further down in the second namespace block belong to the same
// suite.
class Offscreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

// Asks the shell where the tool lives and keeps the first line of the answer. Without a newline
// find gives npos and substr keeps the whole output; an empty answer falls back to the bare name,
// so the later run reports the failure.
std::string tool_path(const std::string& name) {
  bmtest::RunResult r = bmtest::run("/bin/sh", {"-c", "command -v " + name});
  std::string path = r.out.substr(0, r.out.find('\n'));
  return path.empty() ? name : path;
}

// The final "-" makes pdftotext write to standard output, which is what gets returned. A failing
// tool is recorded without stopping the test, and the caller then searches whatever text came out.
std::string pdf_text(const std::string& pdf) {
  bmtest::RunResult r = bmtest::run(tool_path("pdftotext"), {"-layout", pdf, "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(RecordingDC, LogsCallsAndKeepsObjectsApart) {
  auto dc = platform::make_recording_dc(1000, 2000, 300);
  LogicalFont f;
  // The metrics below follow from this value alone: height 50, average width half of it, 25, and
  // so "abcd" measures 4 x 25 = 100.
  f.height = -50;
  f.weight = 700;
  f.face_name = "Courier New";
  auto font = dc->create_font(f);
  auto pen = dc->create_pen(PenSpec{platform::PenStyle::Dash, 3, rgb(255, 0, 0)});
  BrushSpec hatch;
  hatch.kind = BrushKind::Hatch;
  hatch.hatch = platform::HatchStyle::Cross;
  auto brush = dc->create_brush(hatch);
  // Selecting returns the handle that was selected before for the same kind of object. The first
  // selection of each kind therefore shows the stock handles: 1 for the font, 2 for the pen, 3 for
  // the brush.
  EXPECT_EQ(dc->select_object(font), 1);  // the stock font
  EXPECT_EQ(dc->select_object(pen), 2);
  EXPECT_EQ(dc->select_object(brush), 3);
  // An unknown handle gives 0 and leaves the selection as it was: selecting 1 further down still
  // returns the font.
  EXPECT_EQ(dc->select_object(999), 0);
  EXPECT_FALSE(dc->delete_object(font)) << "a selected font stays";
  EXPECT_FALSE(dc->delete_object(1)) << "stock objects stay";
  // Putting the stock font back releases the created one; only then does deleting it succeed.
  EXPECT_EQ(dc->select_object(1), font);
  EXPECT_TRUE(dc->delete_object(font));
  EXPECT_EQ(dc->select_object(font), 0) << "a deleted object is gone";

  // The earlier font is deleted by now, so the metrics need a fresh one made from the same
  // description.
  dc->select_object(dc->create_font(f));
  auto m = dc->text_metrics();
  EXPECT_EQ(m.height, 50);
  EXPECT_EQ(m.ave_char_width, 25);
  EXPECT_EQ(m.weight, 700);
  EXPECT_EQ(dc->text_extent("abcd").cx, 100);
  EXPECT_EQ(dc->device_caps(DeviceCap::LogPixelsY), 300);
  // Width in millimetres, cut and not rounded: 1000 / 300 x 25.4 = 84.67 gives 84.
  EXPECT_EQ(dc->device_caps(DeviceCap::HorzSize), 84);

  // Empties the log, so that the comparison below sees the calls of this document and none of the
  // object handling above.
  dc->clear();
  Rect r{10, 20, 110, 70};
  ASSERT_TRUE(dc->start_doc("doc"));
  dc->start_page();
  dc->set_bk_mode(BkMode::Transparent);
  // The three flags are logged as one combined hexadecimal value, 0x0026, after the rectangle's
  // left, top, right and bottom.
  dc->draw_text("Hej", r, platform::kDtSingleLine | platform::kDtVCenter | platform::kDtRight);
  dc->polygon({{0, 0}, {10, 5}, {0, 10}});
  dc->end_page();
  dc->end_doc();
  EXPECT_EQ(dc->joined(),
            "start_doc doc\nstart_page\nset_bk_mode transparent\ndraw_text 10,20,110,70 0x0026 Hej\n"
            "polygon 0,0 10,5 0,10\nend_page\nend_doc\n");
  EXPECT_EQ(dc->pages_ended(), 1);
}

TEST_F(Offscreen, ImageShapesCoverTheirPixels) {
  bmtest::TempDir dir;
  auto dc = platform::make_image_dc(dir / "p.png", 200, 100, 200);
  ASSERT_TRUE(dc->start_doc("pic"));
  ASSERT_TRUE(dc->start_page());
  // Right and bottom are exclusive: the fill covers 0 to 49 both ways, so 49,49 is red and 50,50
  // is still paper.
  dc->fill_rect({0, 0, 50, 50}, rgb(255, 0, 0));
  // A one-pixel black outline over 100,10 - 120,30: the right and bottom edges are outside.
  BrushSpec none;
  // With a null brush the rectangle draws its outline only; 110,20 in the middle must keep the
  // white of the page.
  none.kind = BrushKind::Null;
  dc->select_object(dc->create_brush(none));
  dc->rectangle({100, 10, 120, 30});
  // A vertical bar drawn as lines, ends not included.
  dc->move_to(150, 10);
  // The end point is left out, so the line inks rows 10 to 19 and row 20 stays white.
  dc->line_to(150, 20);
  // 1-bit pixels, scaled: left half black, right half white.
  platform::PixelBuffer bits;
  bits.width = 2;
  bits.height = 1;
  bits.bit_count = 1;
  bits.palette = {rgb(0, 0, 0), rgb(255, 255, 255)};
  // The leftmost pixel sits in the highest bit: 0x40 is 0100 0000, so the first pixel reads 0 and
  // the second 1. The row is filled up to four bytes although two bits carry the picture.
  bits.bits = {0x40, 0, 0, 0};  // pixel 0 black (index 0), pixel 1 white
  // Two source pixels spread over 20 columns give each one 10: columns 160 to 169 are black and
  // 170 to 179 white. The checks look at 165 and 175, in the middle of each half.
  dc->draw_pixels(bits, {160, 60, 180, 70});
  ASSERT_TRUE(dc->end_page());
  ASSERT_TRUE(dc->end_doc());

  // Reads the finished file back, which is why the page and the document are ended first.
  QImage img(QString::fromStdString(dir / "p.png"));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 200);
  // PNG keeps the resolution as whole dots per metre; 200 dpi is about 7874, and times 0.0254 that
  // is 200 again, give or take the rounding.
  EXPECT_NEAR(img.dotsPerMeterX() * 0.0254, 200, 1);
  struct Case {
    int x, y;
    QRgb colour;
    const char* what;
  };
  const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
  // Most shapes are probed on the last pixel inside and the first one outside, so a shape that is
  // one pixel too large or too small fails a named row.
  const Case cases[] = {
      {0, 0, red, "fill top left"},        {49, 49, red, "fill last pixel"},       {50, 50, white, "fill ends"},
      {100, 10, black, "outline corner"},  {119, 29, black, "outline far corner"}, {120, 29, white, "right edge out"},
      {119, 30, white, "bottom edge out"}, {110, 20, white, "hollow inside"},      {150, 10, black, "line start"},
      {150, 19, black, "line last pixel"}, {150, 20, white, "line end out"},       {165, 65, black, "bit 0 scaled"},
      {175, 65, white, "bit 1 scaled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mask drops the alpha byte and compares red, green and blue only.
    EXPECT_EQ(img.pixel(c.x, c.y) & 0xFFFFFF, c.colour & 0xFFFFFF);
  }
}

TEST_F(Offscreen, ImageTextAndPagesAndMetrics) {
  bmtest::TempDir dir;
  auto dc = platform::make_image_dc(dir / "t.png", 400, 100, 300);
  LogicalFont f;
  f.height = -40;
  f.face_name = "DejaVu Sans";
  dc->select_object(dc->create_font(f));
  auto m = dc->text_metrics();
  // A negative height asks for the size of the characters without the leading above them, so the
  // full line may be taller than 40; up to 56 is accepted.
  EXPECT_GE(m.height, 40);
  EXPECT_LE(m.height, 56);
  EXPECT_GT(m.ave_char_width, 10);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  Rect calc{0, 0, 0, 0};
  // With kDtCalcRect the call measures and writes the size into the rectangle. It is made before
  // start_doc, so measuring needs no open page, and its width must agree with text_extent.
  dc->draw_text("WWWW", calc, platform::kDtCalcRect | platform::kDtSingleLine);
  EXPECT_EQ(calc.right, dc->text_extent("WWWW").cx);

  ASSERT_TRUE(dc->start_doc("t"));
  dc->start_page();
  dc->set_bk_mode(BkMode::Transparent);
  Rect r{0, 0, 400, 100};
  // The rectangle is the whole 400 pixel page, so a single letter set to the right must end near
  // column 400 and lie within columns 300 to 399.
  dc->draw_text("H", r, platform::kDtSingleLine | platform::kDtVCenter | platform::kDtRight | platform::kDtNoPrefix);
  dc->end_page();
  // An empty page is enough to make a second file; the first page keeps the given name and the
  // second gets "-2" before the extension.
  dc->start_page();
  dc->end_page();
  dc->end_doc();
  QImage img(QString::fromStdString(dir / "t.png"));
  ASSERT_FALSE(img.isNull());
  // Right-aligned text inks the right quarter only.
  auto inked = [&](int x0, int x1) {
    // Looks through all rows of columns x0 up to but not including x1 and stops at the first pixel
    // darker than middle grey, so faint smoothing at the edges of a letter does not count as ink.
    for (int y = 0; y < img.height(); ++y)
      for (int x = x0; x < x1; ++x)
        if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
  };
  EXPECT_TRUE(inked(300, 400));
  EXPECT_FALSE(inked(0, 300));
  EXPECT_TRUE(bmtest::file_exists(dir / "t-2.png")) << "the second page has its own file";
}

TEST_F(Offscreen, PdfFileHoldsTheTextOnItsPages) {
  BM_REQUIRE_TOOL("pdftotext");
  bmtest::TempDir dir;
  platform::PrinterTarget t;
  // A path given as the printer name selects the PDF file device, and the capitals in the ending
  // must not matter.
  t.printer = dir / "out.PDF";
  t.dpi = 300;
  auto dc = platform::make_printer_dc(t);
  ASSERT_TRUE(dc);
  // No paper size is set, so this checks the default, A4: 210 mm / 25.4 x 300 = 2480 and 297 mm /
  // 25.4 x 300 = 3508.
  EXPECT_NEAR(dc->device_caps(DeviceCap::PhysicalWidth), 2480, 2);
  EXPECT_NEAR(dc->device_caps(DeviceCap::PhysicalHeight), 3508, 2);
  EXPECT_EQ(dc->device_caps(DeviceCap::LogPixelsX), 300);
  LogicalFont f;
  f.height = -60;
  dc->select_object(dc->create_font(f));
  ASSERT_TRUE(dc->start_doc("Invoice 17"));
  ASSERT_TRUE(dc->start_page());
  // The text goes in as Latin-1, one byte for each accented letter. pdftotext answers in UTF-8, so
  // \xE4 is looked for as \xC3\xA4 below.
  dc->text_out(100, 100, "Brindlemarch r\xE4ksm\xF6rg\xE5s");
  dc->rectangle({100, 300, 1000, 600});
  ASSERT_TRUE(dc->end_page());
  ASSERT_TRUE(dc->start_page());
  Rect r{100, 100, 2000, 300};
  dc->draw_text("Second page", r, platform::kDtSingleLine);
  ASSERT_TRUE(dc->end_page());
  ASSERT_TRUE(dc->end_doc());
  std::string text = pdf_text(dir / "out.PDF");
  EXPECT_NE(text.find("Brindlemarch r\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s"), std::string::npos) << text;
  // pdftotext ends a page with a form feed, so the first one marks where page one stops.
  size_t page_break = text.find('\f');
  ASSERT_NE(page_break, std::string::npos);
  EXPECT_GT(text.find("Second page"), page_break);
}

TEST_F(Offscreen, LandscapeAndPaperSizeShapeTheDevice) {
  bmtest::TempDir dir;
  struct Case {
    int width, length;
    bool landscape;
    int margin;
    int phys_w, phys_h, offset;
  };
  // Paper sizes and margins are in tenths of a millimetre, results in pixels. A width of 2100 is
  // 210 mm, or 2480 pixels at 300 dpi; a margin of 50 is 5 mm, or 59 pixels. Landscape swaps the
  // sides, and the 1000 x 500 label is turned to 50 x 100 mm, giving 591 x 1181.
  const Case cases[] = {
      {2100, 2970, false, 0, 2480, 3508, 0},
      {2100, 2970, true, 0, 3508, 2480, 0},
      {1000, 500, false, 0, 591, 1181, 0},  // a label given wider than long is taken portrait
      {2100, 2970, false, 50, 2480, 3508, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.length) + (c.landscape ? " landscape" : ""));
    // The resolution is left unset; the expected pixels hold only if the default is 300 dpi.
    platform::PrinterTarget t;
    t.printer = dir / "x.pdf";
    t.paper_width = c.width;
    t.paper_length = c.length;
    t.landscape = c.landscape;
    t.unprintable_margin = c.margin;
    auto dc = platform::make_printer_dc(t);
    ASSERT_TRUE(dc);
    EXPECT_NEAR(dc->device_caps(DeviceCap::PhysicalWidth), c.phys_w, 2);
    EXPECT_NEAR(dc->device_caps(DeviceCap::PhysicalHeight), c.phys_h, 2);
    EXPECT_NEAR(dc->device_caps(DeviceCap::PhysicalOffsetX), c.offset, 1);
    // The margin comes off both sides: 2480 - 2 x 59 = 2362 printable pixels.
    EXPECT_NEAR(dc->device_caps(DeviceCap::HorzRes), c.phys_w - 2 * c.offset, 2);
  }
}

TEST_F(Offscreen, DocumentReachesTheQueueAsPdf) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  BM_REQUIRE_TOOL("pdftotext");
  bmtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  // Must run before a queue is added: an empty target means the default queue, and there is none
  // yet.
  EXPECT_FALSE(platform::make_printer_dc(platform::PrinterTarget{})) << "no queue, no default";
  ASSERT_FALSE(cupsd.add_raw_queue("laser", true).empty());
  platform::PrinterTarget unknown;
  // A name that matches no queue gives no device at all, even though a default queue now exists.
  unknown.printer = "nosuchqueue";
  EXPECT_FALSE(platform::make_printer_dc(unknown));

  platform::PrinterTarget t;  // empty: the default queue
  auto dc = platform::make_printer_dc(t);
  ASSERT_TRUE(dc);
  ASSERT_TRUE(dc->start_doc("Delivery note"));
  dc->start_page();
  dc->text_out(200, 200, "Delivery note 4711");
  dc->end_page();
  ASSERT_TRUE(dc->end_doc()) << platform::spool_last_error();
  std::string got = cupsd.wait_for_output("laser", 100);
  // Checks the signature at the start of a PDF. With no output substr gives an empty string, so
  // the comparison fails and shows the server's log.
  ASSERT_EQ(got.substr(0, 5), "%PDF-") << cupsd.error_log();
  bmtest::TempDir dir;
  // pdftotext is given a file, so the bytes received from the queue are stored before they are
  // read.
  bmtest::write_file(dir / "got.pdf", got);
  EXPECT_NE(pdf_text(dir / "got.pdf").find("Delivery note 4711"), std::string::npos);
}

// The device is made without touching the file; the missing folder shows up first in start_doc.
// After that failure the page and the end of the document must report failure too, not pretend
// that something was written.
TEST_F(Offscreen, UnwritablePdfFailsAtStart) {
  platform::PrinterTarget t;
  t.printer = "/nonexistent-dir/out.pdf";
  auto dc = platform::make_printer_dc(t);
  ASSERT_TRUE(dc);
  EXPECT_FALSE(dc->start_doc("x"));
  EXPECT_FALSE(dc->start_page());
  EXPECT_FALSE(dc->end_doc());
}

}  // namespace

namespace {

// A 24-bit BMP file of w x h pixels, all of one colour, written as the format keeps it.
std::string bmp_file(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  // Rows are padded to a multiple of four bytes. For w = 3: (72 + 31) / 32 = 3, times 4 = 12
  // bytes, of which 9 hold pixels and 3 are padding.
  int stride = ((24 * w + 31) / 32) * 4;
  int image = stride * h;
  std::string s;
  // Numbers are stored low byte first, whatever the byte order of the machine; u32 builds on this
  // by writing its low half first.
  auto u16 = [&](int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](int v) {
    u16(v & 0xFFFF);
    u16((v >> 16) & 0xFFFF);
  };
  s += "BM";
  // Size of the whole file: 14 bytes of file header, 40 of picture header and the rows. The 3 x 2
  // picture gives 54 + 24 = 78.
  u32(14 + 40 + image);
  u32(0);
  // Offset of the first pixel row, straight after both headers, since 24-bit pixels need no
  // palette.
  u32(14 + 40);
  u32(40);
  u32(w);
  // A positive height means the rows run from bottom to top. With a single colour the order makes
  // no difference here.
  u32(h);
  u16(1);
  u16(24);
  u32(0);
  u32(image);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The format wants blue, green, red in this order; swapped, the blue test picture would come
      // out red.
      s += static_cast<char>(b);
      s += static_cast<char>(g);
      s += static_cast<char>(r);
    }
    s.append(static_cast<size_t>(stride - 3 * w), '\0');
  }
  return s;
}

TEST_F(Offscreen, BrushesPicturesAndRotatedText) {
  bmtest::TempDir dir;
  bmtest::write_file(dir / "blue.bmp", bmp_file(3, 2, 0, 0, 255));
  auto dc = platform::make_image_dc(dir / "b.png", 300, 300, 300);
  ASSERT_TRUE(dc->start_doc("b"));
  dc->start_page();
  // Cross hatch in black over white: both colours inside the shape.
  BrushSpec hatch;
  hatch.kind = BrushKind::Hatch;
  hatch.hatch = platform::HatchStyle::Cross;
  hatch.colour = rgb(0, 0, 0);
  dc->set_bk_colour(rgb(255, 255, 255));
  // Keeps the previous brush so it can be put back after the square; the hatch is then no longer
  // in use for later shapes.
  auto old_brush = dc->select_object(dc->create_brush(hatch));
  dc->rectangle({0, 0, 100, 100});
  dc->select_object(old_brush);
  EXPECT_TRUE(dc->draw_picture_file(dir / "blue.bmp", {100, 0, 160, 40}));
  EXPECT_FALSE(dc->draw_picture_file(dir / "missing.bmp", {100, 0, 160, 40}));
  // A pattern brush is a handle like the others, and 0 reports a file that could not be loaded.
  auto pattern = dc->create_pattern_brush_from_file(dir / "blue.bmp");
  EXPECT_NE(pattern, 0);
  EXPECT_EQ(dc->create_pattern_brush_from_file(dir / "missing.bmp"), 0);
  dc->select_object(pattern);
  dc->ellipse({200, 0, 300, 100});
  // Opaque text on a yellow background; text turned by 90 degrees runs upwards.
  LogicalFont f;
  f.height = -30;
  // Given in tenths of a degree, counted against the clock: 900 is a quarter turn, so the text
  // advances towards smaller y.
  f.escapement = 900;
  dc->select_object(dc->create_font(f));
  dc->set_bk_colour(rgb(255, 255, 0));
  dc->set_bk_mode(BkMode::Opaque);
  dc->text_out(150, 290, "MMMMMM");
  dc->end_page();
  dc->end_doc();

  QImage img(QString::fromStdString(dir / "b.png"));
  ASSERT_FALSE(img.isNull());
  int dark = 0, light = 0;
  // Samples 90 x 90 = 8100 pixels and stays 5 clear of the edge, so the outline does not count as
  // hatch. A solid fill would leave no light pixels and an empty one no dark pixels.
  for (int y = 5; y < 95; ++y)
    for (int x = 5; x < 95; ++x) (qGray(img.pixel(x, y)) < 128 ? dark : light)++;
  EXPECT_GT(dark, 200);
  EXPECT_GT(light, 2000);
  EXPECT_EQ(img.pixel(130, 20) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF) << "picture scaled into its rectangle";
  EXPECT_EQ(img.pixel(170, 20) & 0xFFFFFF, 0xFFFFFFu) << "and not beyond";
  EXPECT_EQ(img.pixel(250, 50) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF) << "pattern fill";
  // The turned text's background: a column above the start point, not a row beside it.
  int yellow_above = 0, yellow_right = 0;
  // Counts yellow in column 155 over the 140 rows above the start point. The glyphs cover part of
  // the background, so more than 20 is enough.
  for (int y = 150; y < 290; ++y)
    if ((img.pixel(155, y) & 0xFFFFFF) == (qRgb(255, 255, 0) & 0xFFFFFF)) ++yellow_above;
  for (int x = 200; x < 300; ++x)
    if ((img.pixel(x, 280) & 0xFFFFFF) == (qRgb(255, 255, 0) & 0xFFFFFF)) ++yellow_right;
  EXPECT_GT(yellow_above, 20);
  EXPECT_EQ(yellow_right, 0);
}

}  // namespace
