// The recording device: every call becomes one line, fonts measure as fixed cells.
#include "platform/gdi_recording.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Stands in for a real output device by turning drawing calls into text lines and keeping just
// enough state to answer its callers. Create calls hand out rising handles, select_object puts one
// into the font, pen or brush slot, and text measuring works from whatever font is in its slot.
// Metrics come from arithmetic on the logical font, so results don't depend on installed fonts.
// Queries such as device_caps and text_extent leave no line.
std::string num(long v) { return std::to_string(v); }
std::string rect_text(const Rect& r) {
  return num(r.left) + "," + num(r.top) + "," + num(r.right) + "," + num(r.bottom);
}
std::string hex(unsigned v, int width) {
  char buf[16];
  // The width is a minimum: hex(0x25, 4) gives "0x0025", while a larger value keeps all its
  // digits. Eight digits, the prefix and the end mark fit the buffer.
  std::snprintf(buf, sizeof buf, "0x%0*X", width, v);
  return buf;
}
const char* pen_style(PenStyle s) {
  switch (s) {
    case PenStyle::Solid:
      return "solid";
    case PenStyle::Dash:
      return "dash";
    case PenStyle::Dot:
      return "dot";
    case PenStyle::DashDot:
      return "dashdot";
    case PenStyle::DashDotDot:
      return "dashdotdot";
    case PenStyle::Null:
      return "null";
    case PenStyle::InsideFrame:
      return "insideframe";
  }
  return "?";
}
const char* brush_kind(BrushKind k) {
  switch (k) {
    case BrushKind::Solid:
      return "solid";
    case BrushKind::Hatch:
      return "hatch";
    case BrushKind::Pattern:
      return "pattern";
    case BrushKind::Null:
      return "null";
  }
  return "?";
}

}  // namespace

RecordingDC::RecordingDC(int width, int height, int dpi) {
  caps_[DeviceCap::HorzRes] = width;
  caps_[DeviceCap::VertRes] = height;
  caps_[DeviceCap::PhysicalWidth] = width;
  caps_[DeviceCap::PhysicalHeight] = height;
  caps_[DeviceCap::PhysicalOffsetX] = 0;
  caps_[DeviceCap::PhysicalOffsetY] = 0;
  caps_[DeviceCap::LogPixelsX] = dpi;
  caps_[DeviceCap::LogPixelsY] = dpi;
  // An inch is 25.4 mm, written as 254 / 10 to stay in integers: 2480 pixels at 300 dpi give
  // 629920 / 3000 = 209. A dpi of 0 would divide by zero, hence the test.
  caps_[DeviceCap::HorzSize] = dpi > 0 ? width * 254 / (dpi * 10) : 0;
  caps_[DeviceCap::VertSize] = dpi > 0 ? height * 254 / (dpi * 10) : 0;
  // The stock objects every context starts with.
  LogicalFont f;
  // Ten points as a character height: 300 dpi gives 3000 / 72 = 41, stored as -41.
  f.height = -(dpi * 10 / 72);
  f.face_name = "Arial";
  // The stock font, pen and brush must be made first and take handles 1, 2 and 3, since
  // delete_object knows them by these numbers.
  objects_[next_] = {Kind::Font, f};
  font_ = next_++;
  objects_[next_] = {Kind::Pen, {}};
  pen_ = next_++;
  objects_[next_] = {Kind::Brush, {}};
  brush_ = next_++;
}

std::string RecordingDC::joined() const {
  std::string all;
  for (const auto& l : lines_) all += l + "\n";
  return all;
}

// The pointer stays good while other objects come and go, as map entries don't move; deleting this
// font ends it.
const LogicalFont* RecordingDC::font_of(GdiObject object) const {
  auto it = objects_.find(object);
  return it != objects_.end() && it->second.kind == Kind::Font ? &it->second.font : nullptr;
}

bool RecordingDC::start_doc(const std::string& name) {
  log("start_doc " + name + (fail_start_doc_ ? " -> failed" : ""));
  return !fail_start_doc_;
}
bool RecordingDC::start_page() {
  log("start_page");
  return true;
}
bool RecordingDC::end_page() {
  ++pages_;
  log("end_page");
  return true;
}
bool RecordingDC::end_doc() {
  log("end_doc");
  return true;
}
void RecordingDC::abort_doc() { log("abort_doc"); }

int RecordingDC::device_caps(DeviceCap cap) const {
  auto it = caps_.find(cap);
  // The constructor fills in all the listed caps, and set_cap can override them.
  return it == caps_.end() ? 0 : it->second;
}

GdiObject RecordingDC::create_font(const LogicalFont& f) {
  // next_ goes up only on return, so the stored object, the log line and the answer share one
  // number. Handles of deleted objects are not used again.
  objects_[next_] = {Kind::Font, f};
  log("create_font " + num(next_) + " " + f.face_name + " h=" + num(f.height) + " w=" + num(f.width) +
      " wt=" + num(f.weight) + (f.italic ? " italic" : "") + (f.underline ? " underline" : "") +
      (f.strike_out ? " strikeout" : "") + (f.escapement ? " esc=" + num(f.escapement) : ""));
  return next_++;
}

GdiObject RecordingDC::create_pen(const PenSpec& p) {
  // Only the kind is kept; style, width and colour live on in the log line alone.
  objects_[next_] = {Kind::Pen, {}};
  log("create_pen " + num(next_) + " " + pen_style(p.style) + " " + num(p.width) + " " + hex(p.colour, 6));
  return next_++;
}

GdiObject RecordingDC::create_brush(const BrushSpec& b) {
  objects_[next_] = {Kind::Brush, {}};
  std::string extra;
  // A Cross hatch adds " style=4"; a pattern adds its size, such as " 8x8". Solid and null brushes
  // add nothing.
  if (b.kind == BrushKind::Hatch) extra = " style=" + num(static_cast<int>(b.hatch));
  if (b.kind == BrushKind::Pattern) extra = " " + num(b.pattern.width) + "x" + num(b.pattern.height);
  log("create_brush " + num(next_) + " " + brush_kind(b.kind) + " " + hex(b.colour, 6) + extra);
  return next_++;
}

GdiObject RecordingDC::create_pattern_brush_from_file(const std::string& path) {
  // Opening the file is the whole test; its contents are not read. A failure uses up no handle.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    log("create_pattern_brush_from_file " + path + " -> 0");
    return 0;
  }
  std::fclose(f);
  objects_[next_] = {Kind::Brush, {}};
  log("create_pattern_brush_from_file " + path + " -> " + num(next_));
  return next_++;
}

GdiObject RecordingDC::select_object(GdiObject object) {
  auto it = objects_.find(object);
  if (it == objects_.end()) {
    log("select_object " + num(object) + " -> 0");
    return 0;
  }
  // The object's kind picks the slot, so selecting a pen leaves the font and brush alone.
  // Selecting font 4 first answers 1, the stock font, which the caller can select again later.
  GdiObject* slot = it->second.kind == Kind::Font ? &font_ : it->second.kind == Kind::Pen ? &pen_ : &brush_;
  const char* kind = it->second.kind == Kind::Font ? "font" : it->second.kind == Kind::Pen ? "pen" : "brush";
  GdiObject previous = *slot;
  *slot = object;
  log(std::string("select_object ") + kind + " " + num(object) + " -> " + num(previous));
  return previous;
}

bool RecordingDC::delete_object(GdiObject object) {
  auto it = objects_.find(object);
  // Refuses unknown handles, the stock objects even while unselected, and whatever is in a slot,
  // so the slots never name an erased object.
  bool ok = it != objects_.end() && object > 3 && object != font_ && object != pen_ && object != brush_;
  if (ok) objects_.erase(it);
  log("delete_object " + num(object) + (ok ? "" : " -> refused"));
  return ok;
}

TextMetrics RecordingDC::text_metrics() const {
  const LogicalFont* f = font_of(font_);
  // A height of -41 gives 41 high, descent 10, ascent 31, and an average width of 41 / 2 = 20
  // unless the font sets its own. The sign matters only for internal leading: a positive 40 yields
  // 5.
  int h = f ? std::abs(f->height) : 0;
  // A zero height asks for a default, here 16 pixels, which also keeps the cells from having no
  // size.
  if (h == 0) h = 16;
  TextMetrics m;
  m.height = h;
  m.descent = h / 4;
  m.ascent = h - m.descent;
  m.internal_leading = f && f->height > 0 ? h / 8 : 0;
  m.external_leading = 0;
  m.ave_char_width = f && f->width ? f->width : h / 2;
  m.max_char_width = m.ave_char_width * 2;
  m.weight = f ? f->weight : 400;
  m.italic = f && f->italic;
  m.underline = f && f->underline;
  return m;
}

Size RecordingDC::text_extent(const std::string& text) const {
  TextMetrics m = text_metrics();
  // One cell per byte, which suits Windows-1252; "Hello" in the 41-pixel font is 100 by 41. A line
  // break counts as a cell too.
  return {static_cast<int>(text.size()) * m.ave_char_width, m.height};
}

Colour RecordingDC::set_text_colour(Colour c) {
  // The old value is returned but not logged, so a caller that restores it shows up as a second
  // line.
  Colour old = text_colour_;
  text_colour_ = c;
  log("set_text_colour " + hex(c, 6));
  return old;
}
Colour RecordingDC::set_bk_colour(Colour c) {
  Colour old = bk_colour_;
  bk_colour_ = c;
  log("set_bk_colour " + hex(c, 6));
  return old;
}
BkMode RecordingDC::set_bk_mode(BkMode mode) {
  BkMode old = bk_mode_;
  bk_mode_ = mode;
  log(std::string("set_bk_mode ") + (mode == BkMode::Transparent ? "transparent" : "opaque"));
  return old;
}
PolyFillMode RecordingDC::set_poly_fill_mode(PolyFillMode mode) {
  PolyFillMode old = fill_mode_;
  fill_mode_ = mode;
  log(std::string("set_poly_fill_mode ") + (mode == PolyFillMode::Alternate ? "alternate" : "winding"));
  return old;
}

void RecordingDC::text_out(int x, int y, const std::string& text) {
  log("text_out " + num(x) + "," + num(y) + " " + text);
}

int RecordingDC::draw_text(const std::string& text, Rect& rect, unsigned format) {
  TextMetrics m = text_metrics();
  // Left and top stay, and the text counts as a single line whatever the wrapping flags say.
  // "Hello" at 10,20 in the 41-pixel font sets right to 110 and bottom to 61, and the log shows
  // the rectangle after this change.
  if (format & kDtCalcRect) {
    rect.right = rect.left + static_cast<int>(text.size()) * m.ave_char_width;
    rect.bottom = rect.top + m.height;
    log("draw_text calc " + rect_text(rect) + " " + hex(format, 4) + " " + text);
    return m.height;
  }
  log("draw_text " + rect_text(rect) + " " + hex(format, 4) + " " + text);
  return m.height;
}

void RecordingDC::move_to(int x, int y) { log("move_to " + num(x) + "," + num(y)); }
void RecordingDC::line_to(int x, int y) { log("line_to " + num(x) + "," + num(y)); }
void RecordingDC::rectangle(const Rect& r) { log("rectangle " + rect_text(r)); }
void RecordingDC::round_rect(const Rect& r, int cw, int ch) {
  log("round_rect " + rect_text(r) + " " + num(cw) + "," + num(ch));
}
void RecordingDC::ellipse(const Rect& r) { log("ellipse " + rect_text(r)); }
void RecordingDC::polygon(const std::vector<Point>& points) {
  std::string s = "polygon";
  for (const Point& p : points) s += " " + num(p.x) + "," + num(p.y);
  log(s);
}
void RecordingDC::fill_rect(const Rect& r, Colour c) { log("fill_rect " + rect_text(r) + " " + hex(c, 6)); }
void RecordingDC::fill_rects(const std::vector<Rect>& rects, Colour c) {
  // The count comes first, so an empty list still leaves one line.
  log("fill_rects " + num(long(rects.size())) + " " + hex(c, 6));
  for (const Rect& r : rects) log("  rect " + rect_text(r));
}

bool RecordingDC::draw_picture_file(const std::string& path, const Rect& dest) {
  FILE* f = std::fopen(path.c_str(), "rb");
  bool ok = f != nullptr;
  if (f) std::fclose(f);
  log("draw_picture_file " + path + " " + rect_text(dest) + (ok ? "" : " -> failed"));
  return ok;
}

void RecordingDC::draw_pixels(const PixelBuffer& p, const Rect& dest) {
  // Size and depth are logged, not the pixels, so two pictures of equal shape look the same in the
  // log.
  log("draw_pixels " + num(p.width) + "x" + num(p.height) + "x" + num(p.bit_count) + " " + rect_text(dest));
}

std::unique_ptr<RecordingDC> make_recording_dc(int width, int height, int dpi) {
  return std::make_unique<RecordingDC>(width, height, dpi);
}

}  // namespace platform
