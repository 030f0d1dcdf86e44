// The renderer on a recording surface: objects of a form, colours, text in cells, shapes,
// bitmaps, and bar codes queued by items.
#include <algorithm>
#include <cstring>

#include "tests/output/section_support.h"

using namespace output;

namespace {

using secttest::item;

// rfind with position 0 matches only at the start of a line, and the matches keep their recording
// order. Tests can therefore index the result to check which call came first.
std::vector<std::string> with_prefix(const platform::RecordingDC& dc, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : dc.lines())
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// A 24-bit picture file of width x height pixels.
std::string bmp(int width, int height, int header = 40) {
  // Rows are padded to 4 bytes: 8 pixels give (192 + 31) / 32 * 4 = 24 bytes, 100 pixels give 300.
  int stride = (24 * width + 31) / 32 * 4;
  std::string f(14 + size_t(header) + size_t(stride * height), '\0');
  // Bitmap header fields are little-endian, so the lowest byte goes first whatever the host's byte
  // order.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, uint32_t(14 + header));
  put32(14, uint32_t(header));
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  f[26] = 1;
  f[28] = 24;
  return f;
}

class FormRender : public secttest::FormFixture {};

TEST_F(FormRender, ObjectsOfTheForm) {
  platform::RecordingDC& dc = on_surface();
  // Colour values hold red in the lowest byte, so 0x0000FF is red and 0x00FFFF yellow.
  form_.colours = {{1, 0, 0x0000FF}};
  bmtest::write_file(ctx_ / "dots.bmp", bmp(8, 8));
  // The first number is the id that items refer to, not the position: id 2 stands at index 0 and
  // id 7 at index 5. The checks below use positions.
  form_.brushes = {{2, 0, 0x00FF00, 0, ""},     {3, 0, 0, 3, ""},        {4, 0, 0xFF0000, 4, ""}, {5, 0, 0, 9, ""},
                   {6, 0, 0, 1, "missing.bmp"}, {7, 0, 0, 2, "dots.bmp"}};
  form_.pens = {{1, 0, 0x123456, 2, 3}};
  FormFont f;
  f.id = 1;
  f.font.height = 12;
  f.font.face_name = "DejaVu Sans";
  form_.fonts = {f};
  // Handles are written into the form's own entries and the font height is converted in place, so
  // the form itself is what the checks read afterwards.
  fr_make_objects(form_, dc);
  EXPECT_NE(form_.colours[0].brush, 0);
  EXPECT_NE(form_.brushes[0].handle, 0);
  EXPECT_EQ(form_.brushes[1].handle, 0);  // type 3: no brush
  EXPECT_NE(form_.brushes[2].handle, 0);
  EXPECT_EQ(form_.brushes[4].handle, 0);  // a pattern whose picture cannot be read
  EXPECT_NE(form_.brushes[5].handle, 0);  // a pattern from the pictures folder
  // A positive height is points: minus 12 * 300 / 72 pixels, once.
  EXPECT_EQ(form_.fonts[0].font.height, -50);
  std::vector<std::string> brushes = with_prefix(dc, "create_brush");
  // One brush comes from the colour entry and four from the six brush entries, as type 3 and the
  // missing picture make none. The colour's brush is created first, which puts the hatch at index
  // 2 and the pattern at index 4.
  ASSERT_EQ(brushes.size(), 5u);
  EXPECT_NE(brushes[2].find("hatch"), std::string::npos);
  EXPECT_NE(brushes[4].find("pattern"), std::string::npos);
  EXPECT_NE(with_prefix(dc, "create_pen")[0].find("0x123456"), std::string::npos);
  fr_delete_objects(form_, &dc);
  EXPECT_EQ(form_.fonts[0].handle, 0);
  EXPECT_EQ(form_.colours[0].brush, 0);
  // Five brushes, one pen and one font. Entries that never got a handle must not add a deletion.
  EXPECT_EQ(with_prefix(dc, "delete_object").size(), 7u);
  for (const std::string& l : with_prefix(dc, "delete_object")) EXPECT_EQ(l.find("refused"), std::string::npos);
}

TEST_F(FormRender, ColoursOfAnItem) {
  struct Case {
    const char* name;
    int text_colour, background_colour;
    const char* text_set;
    const char* background_set;
  };
  const Case cases[] = {
      {"no ids: black on white", 0, 0, "set_text_colour 0x000000", "set_bk_colour 0xFFFFFF"},
      {"red text", 1, 0, "set_text_colour 0x0000FF", "set_bk_colour 0xFFFFFF"},
      {"an entry of value 0 as background is white", 0, 2, "set_text_colour 0x000000", "set_bk_colour 0xFFFFFF"},
      {"yellow background", 0, 3, "set_text_colour 0x000000", "set_bk_colour 0x00FFFF"},
      {"unknown ids", 7, 8, "set_text_colour 0x000000", "set_bk_colour 0xFFFFFF"},
  };
  platform::RecordingDC& dc = on_surface();
  // Entry 2 exists but has the value 0. As a background it must give white, the same as no entry
  // at all, not black.
  form_.colours = {{1, 0, 0x0000FF}, {2, 0, 0}, {3, 0, 0x00FFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormItem it = item("t", 0, 0, "x");
    it.text_colour = c.text_colour;
    it.background_colour = c.background_colour;
    // The device holds only a pointer to the loop's local item, so it has to be set anew in every
    // pass before the call that reads it.
    device_.current_item = &it;
    dc.clear();
    fr_select_colours(device_);
    // Text colour comes first and background second. Further lines may follow, but two must exist
    // before they are indexed.
    ASSERT_GE(dc.lines().size(), 2u);
    EXPECT_EQ(dc.lines()[0], c.text_set);
    EXPECT_EQ(dc.lines()[1], c.background_set);
  }
}

TEST_F(FormRender, TextInTheCellAndAtTheCell) {
  platform::RecordingDC& dc = on_surface();
  struct Case {
    const char* name;
    FormItem it;
    uint32_t flags;
    const char* draw;
  };
  // The numbers are row, then column. Column 3 * 20 = 60 and row 2 * 40 = 80 give the corner; 10 *
  // 20 and 2 * 40 added to it give 260 and 160.
  FormItem at_cell = item("t", 2, 3, "Hi");
  at_cell.width = 10;
  at_cell.height = 2;
  FormItem hundredths = at_cell;
  // Hundredths of a cell shift the whole rectangle and leave its size alone: 50 of 20 pixels is 10
  // across, 25 of 40 pixels is 10 down, so 60,80 becomes 70,90.
  hundredths.x_hundredths = 50;
  hundredths.y_hundredths = 25;
  const Case cases[] = {
      // Cells are 20 x 40 pixels: row 2, column 3, 10 x 2 cells.
      {"plain", at_cell, 0, "draw_text 60,80,260,160 0x0864 Hi"},
      {"right", at_cell, kItemRight, "draw_text 60,80,260,160 0x0866 Hi"},
      {"centred, no clipping", at_cell, kItemCentred | kItemNoClip, "draw_text 60,80,260,160 0x0965 Hi"},
      {"hundredths", hundredths, 0, "draw_text 70,90,270,170 0x0864 Hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormItem it = c.it;
    it.flags = c.flags;
    form_.sections.clear();
    section("MAIN", {it});
    dc.clear();
    // Each run starts from the same cell, so a position left by the run before cannot shift the
    // expected coordinates.
    device_.row = device_.column = 0;
    device_.page_begun = 1;
    run_main();
    std::vector<std::string> drawn = with_prefix(dc, "draw_text");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], c.draw);
  }
  // A "T" item is drawn at the device's cell, one line high and as wide as its text.
  form_.sections.clear();
  // No width or height is set. The rectangle comes from the text: three characters of 20 pixels
  // make 40 to 100, and one line of 40 pixels makes 40 to 80.
  FormItem framed = item("T", 1, 2, "abc");
  framed.flags = kItemFrame;
  section("MAIN", {framed});
  dc.clear();
  device_.row = device_.column = 0;
  run_main();
  EXPECT_EQ(with_prefix(dc, "draw_text"), std::vector<std::string>{"draw_text 40,40,100,80 0x0864 abc"});
  EXPECT_EQ(with_prefix(dc, "rectangle"), std::vector<std::string>{"rectangle 40,40,100,80"});

  // The frame is drawn with the item's pen, which is put back afterwards.
  form_.pens = {{1, 0, 0x123456, 0, 3}};
  fr_make_objects(form_, dc);
  // The handle exists only after fr_make_objects. Both it and the pen selected now are noted
  // before the run, because the expected log line names the two.
  const platform::GdiObject pen = form_.pens[0].handle;
  const platform::GdiObject stock_pen = dc.selected_pen();
  form_.sections.clear();
  framed.pen = 1;
  section("MAIN", {framed});
  dc.clear();
  device_.row = device_.column = 0;
  run_main();
  const auto& ls = dc.lines();
  auto frame = std::find(ls.begin(), ls.end(), "rectangle 40,40,100,80");
  ASSERT_NE(frame, ls.end()) << dc.joined();
  // The search stops at the frame, so a pen selected only after the rectangle counts as not found.
  // In that case std::find returns its end, which here is the frame itself.
  auto select =
      std::find(ls.begin(), frame, "select_object pen " + std::to_string(pen) + " -> " + std::to_string(stock_pen));
  EXPECT_NE(select, frame) << dc.joined();
  // The old pen must be back before the objects are deleted, since GDI does not allow deleting a
  // pen that is still selected.
  EXPECT_EQ(dc.selected_pen(), stock_pen);
  fr_delete_objects(form_, &dc);
}

TEST_F(FormRender, Shapes) {
  platform::RecordingDC& dc = on_surface();
  device_.line_height = 60;  // cells of 20 x 60: a circle rescales its width
  struct Case {
    const char* type;
    uint32_t flags;
    // Triangles have their tip at the middle of one side. With flags 0 it points right, at y (60 +
    // 240) / 2 = 150; 0x1 turns it left, 0x200000 down and 0x400000 up, at x (20 + 80) / 2 = 50.
    const char* shape;
  };
  const Case cases[] = {
      {"r", 0, "rectangle 20,60,80,240"},
      {"o", 0, "round_rect 20,60,80,240 45,45"},
      {"e", 0, "ellipse 20,60,80,240"},
      {"c", 0, "ellipse 20,60,200,240"},  // 3 columns become 3 rows: 180 x 180
      {"i", 0, "polygon 20,60 20,240 80,150"},
      {"i", 0x1, "polygon 80,60 80,240 20,150"},
      {"i", 0x200000, "polygon 20,60 80,60 50,240"},
      {"i", 0x400000, "polygon 20,240 80,240 50,60"},
      {"l", 0, "line_to 80,240"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.flags));
    FormItem it = item(c.type, 1, 1);
    it.width = 3;
    it.height = 3;
    it.flags = c.flags;
    // fr_shape is called directly here, so the rectangle is filled in by hand for row 1, column 1
    // and 3 x 3 cells: 1 * 20, 1 * 60, 4 * 20, 4 * 60.
    device_.rectangle = {20, 60, 80, 240};
    device_.current_item = &it;
    dc.clear();
    fr_shape(device_, it.type);
    const auto& ls = dc.lines();
    // The whole line must match, but it may stand anywhere, so pen and brush selections around the
    // shape do not matter.
    EXPECT_NE(std::find(ls.begin(), ls.end(), c.shape), ls.end()) << dc.joined();
  }
}

TEST_F(FormRender, BitmapSizes) {
  platform::RecordingDC& dc = on_surface(80, 120, 600);
  bmtest::write_file(ctx_ / "logo.bmp", bmp(100, 10));
  bmtest::write_file(ctx_ / "core.bmp", bmp(100, 10, 12));
  bmtest::write_file(ctx_ / "v5.bmp", bmp(100, 10, 124));
  // The headers stay whole, but only 146 bytes of pixels remain, less than a single row of 300.
  bmtest::write_file(ctx_ / "short.bmp", bmp(100, 10).substr(0, 200));
  struct Case {
    const char* name;
    const char* file;
    uint32_t flags;
    // The item's size counts as pixels under flag 0x4 (40 + 30 = 70) and as factors under 0x1 (100
    // * 2 and 10 * 3 pixels). Without either flag it is 0 here and the picture's own size decides.
    int width, height;
    const char* drawn;  // empty: nothing drawn
  };
  const Case cases[] = {
      {"own size", "logo.bmp", 0, 0, 0, "draw_pixels 100x10x24 40,80,140,90"},
      // Hundredths of an inch at 600 dpi: 100 pixels become 600.
      {"flag 0x2", "logo.bmp", 0x2, 0, 0, "draw_pixels 100x10x24 40,80,640,140"},
      {"flag 0x4 takes the item's size", "logo.bmp", 0x4, 30, 20, "draw_pixels 100x10x24 40,80,70,100"},
      {"flag 0x1 multiplies", "logo.bmp", 0x1, 2, 3, "draw_pixels 100x10x24 40,80,240,110"},
      {"core header refused", "core.bmp", 0, 0, 0, ""},
      {"a longer information header is read", "v5.bmp", 0, 0, 0, "draw_pixels 100x10x24 40,80,140,90"},
      {"short file refused", "short.bmp", 0, 0, 0, ""},
      {"missing file", "none.bmp", 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormItem it = item("BM", 2, 2, c.file);
    it.flags = c.flags;
    it.width = c.width;
    it.height = c.height;
    // Only the left and top corner shows in the results: flag 0x2 draws to 640, well past the
    // right edge of 400.
    device_.rectangle = {40, 80, 400, 400};
    device_.current_item = &it;
    dc.clear();
    fr_bitmap(device_, c.file);
    std::vector<std::string> drawn = with_prefix(dc, "draw_pixels");
    if (*c.drawn)
      EXPECT_EQ(drawn, std::vector<std::string>{c.drawn});
    else
      EXPECT_TRUE(drawn.empty());
  }

  // With a longer header the colour table is taken from after the whole header.
  std::string mono(14 + 124 + 8 + 4, '\0');
  mono[0] = 'B';
  mono[1] = 'M';
  // The pixel data starts at 146, which fits in one byte when read as unsigned; the three bytes
  // above it stay zero.
  mono[10] = char(14 + 124 + 8);
  mono[14] = 124;
  mono[18] = 1;
  mono[22] = 1;
  mono[26] = 1;
  mono[28] = 1;
  // The table starts at 14 + 124 = 138. A reader that assumed a 40-byte header would look at 54,
  // find zeros and give two black entries.
  mono[14 + 124 + 2] = char(0xFF);  // colour 0 red (blue, green, red, 0)
  mono[14 + 124 + 4] = mono[14 + 124 + 5] = mono[14 + 124 + 6] = char(0xFF);
  bmtest::write_file(ctx_ / "mono.bmp", mono);
  std::optional<platform::PixelBuffer> px = fr_load_bitmap(ctx_ / "mono.bmp");
  ASSERT_TRUE(px);
  EXPECT_EQ(px->palette, (std::vector<platform::Colour>{platform::rgb(255, 0, 0), platform::rgb(255, 255, 255)}));
}

TEST_F(FormRender, InlineBarCodeIsQueuedAndDrawnAtTheNextLine) {
  platform::RecordingDC& dc = on_surface();
  // The text packs type B, the widths 1, 2, 1 and 3, the height 10 and the data. The NOLF item
  // lets the run end with the code still queued, since a new line would draw it.
  section("MAIN", {item("T", 0, 5, "^BB1213,10,12345"), item("x", 0, 0, "NOLF")});
  device_.page_begun = 1;
  run_main();
  // The bar code waits in the queue at its cell; no text is drawn.
  ASSERT_EQ(device_.barcode_queue.size(), 1u);
  const BarcodeQueueItem& n = *device_.barcode_queue[0];
  EXPECT_EQ(n.type, 'B');
  EXPECT_EQ(n.data, "12345");
  EXPECT_EQ((std::vector<int>{n.widths[0], n.widths[1], n.widths[2], n.widths[3]}), (std::vector<int>{1, 2, 1, 3}));
  EXPECT_EQ(n.height, 10);
  EXPECT_EQ(n.x, 100);
  EXPECT_EQ(n.y, 0);
  EXPECT_TRUE(with_prefix(dc, "draw_text").empty());
  EXPECT_TRUE(with_prefix(dc, "fill_rects").empty());
  // The next line draws it and empties the queue; the first bar stands at the cell.
  vprn_newline(device_, 0);
  EXPECT_TRUE(device_.barcode_queue.empty());
  std::vector<std::string> bars = with_prefix(dc, "  rect ");
  ASSERT_FALSE(bars.empty());
  // Only left and top are compared, 5 * 20 = 100 and 0, leaving the bar's width and height open.
  EXPECT_EQ(bars[0].rfind("  rect 100,0,", 0), 0u) << bars[0];
}

TEST_F(FormRender, QueuedBarCodeOnALabelPrinterIsNeverDrawn) {
  platform::RecordingDC& dc = on_surface();
  struct Case {
    int prtype, passthru;
    bool drawn;
  };
  // Drawn only when the kind bits of the printer flags are 0: PRTYPE 0, 1 without PASSTHRU, 2.
  const Case cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, true}, {1, 1, false}, {3, 0, false}, {4, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.prtype) + "/" + std::to_string(c.passthru));
    device_.printer.flags = printer_flags_compose(c.prtype, c.passthru, 0, 0, 0, 0);
    // A bar code that is not drawn stays in the queue after the flush, so it has to be removed
    // before the next case counts.
    device_.barcode_queue.clear();
    dc.clear();
    fr_queue_barcode(device_, 0, 1, 1, 'F', 0, {110, 0, 0, 0}, 10, "ABC");
    fr_flush_barcodes(device_);
    // The queue empties exactly when the code is drawn; on the other printers the flush leaves the
    // entry where it is.
    EXPECT_EQ(device_.barcode_queue.empty(), c.drawn);
    EXPECT_EQ(with_prefix(dc, "fill_rects").empty(), !c.drawn);
  }
}

TEST_F(FormRender, ItemWithABarReferenceTakesItsText) {
  platform::RecordingDC& dc = on_surface();
  form_.bars = {{1, 'F', 0, 0, {110, 0, 0, 0}, 10}};
  FormItem d_item = item("D", 0, 2, "", "cust.name");
  // This is the id of the entry in form_.bars. It makes the item's value the data of a bar code,
  // which is why no draw_text line may appear.
  d_item.bar = 1;
  FormItem cell_item = item("d", 1, 2, "", "cust.code");
  cell_item.bar = 1;
  cell_item.width = 30;
  cell_item.height = 3;
  section("MAIN", {d_item, cell_item, item("x", 0, 0, "NOLF")});
  device_.page_begun = 1;
  run_main();
  // The "D" value waits in the queue at its cell; the "d" value is drawn at once in its cell.
  ASSERT_EQ(device_.barcode_queue.size(), 1u);
  EXPECT_EQ(device_.barcode_queue[0]->data, "Anna");
  EXPECT_EQ(device_.barcode_queue[0]->x, 40);
  EXPECT_TRUE(with_prefix(dc, "draw_text").empty());
  // The "D" code is still waiting, so these bars can only come from the "d" item at row 1, column
  // 2, which is 40,40.
  std::vector<std::string> bars = with_prefix(dc, "  rect ");
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars[0].rfind("  rect 40,40,", 0), 0u) << bars[0];
}

}  // namespace
