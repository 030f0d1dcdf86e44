// Form objects and item drawing on a printer drawn on: colours, brushes, pens, fonts, text in
// a cell, and the shapes.
#include "output/form_render.h"

#include <cstdlib>

#include "app/logical_dirs.h"
#include "platform/text_utf8.h"

using namespace core;

namespace output {

namespace {

using platform::DeviceCap;

platform::PenStyle pen_style(int style) {
  return style >= 0 && style <= 6 ? static_cast<platform::PenStyle>(style) : platform::PenStyle::Solid;
}

// Hatch styles by brush type 4 to 9.
constexpr platform::HatchStyle kHatches[6] = {
    platform::HatchStyle::BackwardDiagonal, platform::HatchStyle::Cross,      platform::HatchStyle::DiagonalCross,
    platform::HatchStyle::ForwardDiagonal,  platform::HatchStyle::Horizontal, platform::HatchStyle::Vertical};

bool is_printer(const PrintDevice& d) { return d.traits().draws && d.dc(); }

int divisor_of(const PrintDevice& d) { return d.divisor > 0 ? d.divisor : 1; }

// The fill brush of an item: the brush entry when it has a brush, else the solid brush of the
// background colour entry, else none.
platform::GdiObject fill_brush(const FormDescription* form, const FormItem& item) {
  if (!form) return 0;
  // Id 0 on an item means none, whatever entry carries the id 0.
  FormBrushLookup b = form_brush(*form, item.brush, item.background_colour);
  if (item.brush != 0 && b.brush && b.brush->handle) return b.brush->handle;
  if (item.background_colour != 0 && b.colour && b.colour->brush) return b.colour->brush;
  return 0;
}

// A background colour entry of a value other than 0 (which stands for none).
bool asks_for_background(const FormDescription* form, const FormItem& item) {
  if (!form || item.background_colour == 0) return false;
  const FormColour* b = form_colour(*form, item.background_colour);
  return b && b->colour;
}

// The colours of the current item from the form at hand.
platform::GdiObject select_colours(PrintDevice& d, const FormDescription* form) {
  if (!is_printer(d) || !d.current_item) return 0;
  const FormItem& item = *d.current_item;
  platform::Colour text = 0, background = 0xFFFFFF;
  if (form) {
    const FormColour* t = item.text_colour ? form_colour(*form, item.text_colour) : nullptr;
    if (t && t->colour) text = t->colour;
    // A background entry of value 0 stands for "none": a black background cannot be chosen.
    const FormColour* b = item.background_colour ? form_colour(*form, item.background_colour) : nullptr;
    if (b && b->colour) background = b->colour;
  }
  d.dc()->set_text_colour(text);
  d.dc()->set_bk_colour(background);
  platform::GdiObject brush = fill_brush(form, item);
  return brush ? d.dc()->select_object(brush) : 0;
}

}  // namespace

int fr_muldiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = (long long)a * b;
  long long h = std::llabs((long long)c) / 2;
  long long q = (p >= 0) == (c > 0) ? (std::llabs(p) + h) / std::llabs((long long)c)
                                    : -((std::llabs(p) + h) / std::llabs((long long)c));
  return int(q);
}

void fr_make_objects(FormDescription& form, platform::DeviceContext& dc) {
  for (FormColour& c : form.colours) {
    platform::BrushSpec spec;
    spec.kind = platform::BrushKind::Solid;
    spec.colour = c.colour;
    c.brush = dc.create_brush(spec);
  }
  for (FormBrush& b : form.brushes) {
    b.handle = 0;
    platform::BrushSpec spec;
    spec.colour = b.colour;
    if (b.type == 0) {
      spec.kind = platform::BrushKind::Solid;
      b.handle = dc.create_brush(spec);
    } else if (b.type == 1 || b.type == 2) {
      // The picture is needed only until the brush holds it.
      std::optional<platform::PixelBuffer> pixels =
          fr_load_bitmap(path_resolve(platform::text_to_system(b.pattern), LogicalDir::kDirBMP));
      if (pixels) {
        spec.kind = platform::BrushKind::Pattern;
        spec.pattern = std::move(*pixels);
        b.handle = dc.create_brush(spec);
      }
    } else if (b.type >= 4 && b.type <= 9) {
      spec.kind = platform::BrushKind::Hatch;
      spec.hatch = kHatches[b.type - 4];
      b.handle = dc.create_brush(spec);
    }
  }
  for (FormPen& p : form.pens) p.handle = dc.create_pen({pen_style(p.style), p.width, p.colour});
  int ppi = dc.device_caps(DeviceCap::LogPixelsY);
  for (FormFont& f : form.fonts) {
    if (f.font.height > 0) f.font.height = -fr_muldiv(f.font.height, ppi, 72);
    f.handle = dc.create_font(f.font);
  }
}

void fr_delete_objects(FormDescription& form, platform::DeviceContext* dc) {
  for (FormFont& f : form.fonts) {
    if (dc && f.handle) dc->delete_object(f.handle);
    f.handle = 0;
  }
  for (FormPen& p : form.pens) {
    if (dc && p.handle) dc->delete_object(p.handle);
    p.handle = 0;
  }
  for (FormBrush& b : form.brushes) {
    if (dc && b.handle) dc->delete_object(b.handle);
    b.handle = 0;
  }
  for (FormColour& c : form.colours) {
    if (dc && c.brush) dc->delete_object(c.brush);
    c.brush = 0;
  }
}

platform::GdiObject fr_select_colours(PrintDevice& d) { return select_colours(d, form_get(d.form)); }

void fr_background_mode(PrintDevice& d) {
  if (!is_printer(d) || !d.current_item) return;
  platform::BkMode want =
      (d.current_item->flags & kItemTransparent) ? platform::BkMode::Transparent : platform::BkMode::Opaque;
  platform::BkMode was = d.dc()->set_bk_mode(want);
  (void)was;  // setting the same mode again changes nothing on the surface
}

void fr_draw_text(PrintDevice& d, std::string_view bytes, bool in_cell) {
  if (!is_printer(d) || !d.current_item) return;
  const FormItem& item = *d.current_item;
  FormDescription* form = form_get(d.form);
  platform::Rect r;
  if (in_cell) {
    r = d.rectangle;
  } else {
    int div = divisor_of(d);
    r.left = fr_muldiv(d.char_width, d.column, div) + d.label_shift * d.label_column +
             fr_muldiv(d.char_width, item.x_hundredths, div) / 100;
    r.top = fr_muldiv(d.line_height, d.row, div) + fr_muldiv(d.line_height, item.y_hundredths, div) / 100;
    if (item.width == 0 && item.width_hundredths == 0)
      r.right = r.left + fr_muldiv(d.char_width, int(bytes.size()), div);
    else
      r.right =
          r.left + fr_muldiv(item.width, d.char_width, div) + fr_muldiv(d.char_width, item.width_hundredths, div) / 100;
    if (item.height == 0 && item.height_hundredths == 0)
      r.bottom = r.top + fr_muldiv(d.line_height, 1, div);
    else
      r.bottom = r.top + fr_muldiv(item.height, d.line_height, div) +
                 fr_muldiv(d.line_height, item.height_hundredths, div) / 100;
  }
  platform::GdiObject old_brush = select_colours(d, form);
  fr_background_mode(d);
  if (item.flags & (kItemFrame | kItemRoundFrame)) {
    // The frame is the item's shape, so it takes the item's pen as the shapes do.
    platform::GdiObject old_pen = 0;
    if (form)
      if (const FormPen* p = form_pen(*form, item.pen); p && p->handle) old_pen = d.dc()->select_object(p->handle);
    if (item.flags & kItemFrame) d.dc()->rectangle(r);
    if (item.flags & kItemRoundFrame) d.dc()->round_rect(r, r.height() / 4, r.height() / 4);
    if (old_pen) d.dc()->select_object(old_pen);
  }
  platform::GdiObject old_font = 0;
  if (form && item.font != 0) {
    if (FormFont* f = form_font(*form, item.font); f && f->handle) old_font = d.dc()->select_object(f->handle);
  } else if (item.font == 0 && d.device_font()) {
    old_font = d.dc()->select_object(d.device_font());
  }
  unsigned format = platform::kDtSingleLine | platform::kDtVCenter | platform::kDtExpandTabs | platform::kDtNoPrefix;
  if (item.flags & kItemRight) format |= platform::kDtRight;
  if (item.flags & kItemCentred) format |= platform::kDtCenter;
  if (item.flags & kItemNoClip) format |= platform::kDtNoClip;
  // Text gets a box of its background colour only when the item names one: white boxes on
  // white paper only hide what lies below and fill the page with shapes.
  if (!asks_for_background(form, item)) d.dc()->set_bk_mode(platform::BkMode::Transparent);
  d.dc()->draw_text(std::string(bytes), r, format);
  if (old_font) d.dc()->select_object(old_font);
  if (old_brush) d.dc()->select_object(old_brush);
}

void fr_shape(PrintDevice& d, uint32_t type) {
  vprn_beginpage(d);
  if (!is_printer(d) || !d.current_item) return;
  const FormItem& item = *d.current_item;
  platform::DeviceContext& dc = *d.dc();
  const platform::Rect r = d.rectangle;
  const FormDescription* form = form_get(d.form);
  platform::GdiObject old_pen = 0;
  if (form)
    if (const FormPen* p = form_pen(*form, item.pen); p && p->handle) old_pen = dc.select_object(p->handle);
  if (type == form_type_code('l')) {
    // A line takes only the pen: colours and brush stay as they are.
    fr_background_mode(d);
    dc.move_to(r.left, r.top);
    dc.line_to(r.right, r.bottom);
    if (old_pen) dc.select_object(old_pen);
    return;
  }
  platform::GdiObject old_brush = select_colours(d, form);
  fr_background_mode(d);
  if (type == form_type_code('r')) {
    dc.rectangle(r);
  } else if (type == form_type_code('o')) {
    dc.round_rect(r, r.height() / 4, r.height() / 4);
  } else if (type == form_type_code('e')) {
    dc.ellipse(r);
  } else if (type == form_type_code('c')) {
    // A width counted in columns becomes the same count of rows.
    // The divisor is the same in both factors and cancels.
    platform::Rect c = r;
    if (d.char_width > 0) c.right = c.left + fr_muldiv(r.width(), d.line_height, d.char_width);
    dc.ellipse(c);
  } else if (type == form_type_code('i')) {
    platform::PolyFillMode old_mode = dc.set_poly_fill_mode((item.flags & kItemX) ? platform::PolyFillMode::Alternate
                                                                                  : platform::PolyFillMode::Winding);
    int mx = r.left + r.width() / 2, my = r.top + r.height() / 2;
    std::vector<platform::Point> pts;
    // The point goes left ("R"), down ("U"), up ("L"), or else right.
    if (item.flags & kItemRight)
      pts = {{r.right, r.top}, {r.right, r.bottom}, {r.left, my}};
    else if (item.flags & kItemU)
      pts = {{r.left, r.top}, {r.right, r.top}, {mx, r.bottom}};
    else if (item.flags & kItemL)
      pts = {{r.left, r.bottom}, {r.right, r.bottom}, {mx, r.top}};
    else
      pts = {{r.left, r.top}, {r.left, r.bottom}, {r.right, my}};
    dc.polygon(pts);
    dc.set_poly_fill_mode(old_mode);
  }
  if (old_brush) dc.select_object(old_brush);
  if (old_pen) dc.select_object(old_pen);
}

}  // namespace output
