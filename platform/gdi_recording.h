// A device context that draws nothing and records every call as one line of text.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace platform {

// Lines look like "draw_text 10,20,110,40 0x25 Hello" and "select_object font 4 -> 1".
// Fonts measure as fixed cells: a character is |height| / 2 wide (or the font's width),
// the cell |height| high with a quarter of it below the base line.
class RecordingDC : public DeviceContext {
 public:
  RecordingDC(int width, int height, int dpi);

  const std::vector<std::string>& lines() const { return lines_; }
  std::string joined() const;  // the lines, each ended by "\n"
  void clear() { lines_.clear(); }
  // Makes start_doc fail, for the failure paths of callers.
  void fail_start_doc(bool fail) { fail_start_doc_ = fail; }
  void set_cap(DeviceCap cap, int value) { caps_[cap] = value; }
  // The logical font the handle was made from (null when it is not a font).
  const LogicalFont* font_of(GdiObject object) const;
  GdiObject selected_font() const { return font_; }
  GdiObject selected_pen() const { return pen_; }
  GdiObject selected_brush() const { return brush_; }
  int pages_ended() const { return pages_; }

  bool start_doc(const std::string& document_name) override;
  bool start_page() override;
  bool end_page() override;
  bool end_doc() override;
  void abort_doc() override;
  int device_caps(DeviceCap cap) const override;
  GdiObject create_font(const LogicalFont& font) override;
  GdiObject create_pen(const PenSpec& pen) override;
  GdiObject create_brush(const BrushSpec& brush) override;
  GdiObject select_object(GdiObject object) override;
  bool delete_object(GdiObject object) override;
  GdiObject create_pattern_brush_from_file(const std::string& path) override;
  TextMetrics text_metrics() const override;
  Size text_extent(const std::string& text) const override;
  Colour set_text_colour(Colour c) override;
  Colour set_bk_colour(Colour c) override;
  BkMode set_bk_mode(BkMode mode) override;
  PolyFillMode set_poly_fill_mode(PolyFillMode mode) override;
  void text_out(int x, int y, const std::string& text) override;
  int draw_text(const std::string& text, Rect& rect, unsigned format) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;
  void rectangle(const Rect& r) override;
  void round_rect(const Rect& r, int corner_width, int corner_height) override;
  void ellipse(const Rect& r) override;
  void polygon(const std::vector<Point>& points) override;
  void fill_rect(const Rect& r, Colour colour) override;
  // "fill_rects 3 0x000000", then one line "  rect l,t,r,b" per rectangle.
  void fill_rects(const std::vector<Rect>& rects, Colour colour) override;
  bool draw_picture_file(const std::string& path, const Rect& dest) override;
  void draw_pixels(const PixelBuffer& pixels, const Rect& dest) override;

 private:
  enum class Kind { Font, Pen, Brush };
  struct Object {
    Kind kind;
    LogicalFont font;
  };
  void log(const std::string& line) { lines_.push_back(line); }

  std::vector<std::string> lines_;
  std::map<DeviceCap, int> caps_;
  std::map<GdiObject, Object> objects_;
  GdiObject next_ = 1;
  GdiObject font_ = 0, pen_ = 0, brush_ = 0;
  Colour text_colour_ = 0, bk_colour_ = 0xFFFFFF;
  BkMode bk_mode_ = BkMode::Opaque;
  PolyFillMode fill_mode_ = PolyFillMode::Alternate;
  bool fail_start_doc_ = false;
  int pages_ = 0;
};

std::unique_ptr<RecordingDC> make_recording_dc(int width = 2480, int height = 3508, int dpi = 300);

}  // namespace platform
