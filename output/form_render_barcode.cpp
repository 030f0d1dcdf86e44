// Bar codes drawn module by module: the queue of the page, the pixel sizes of each
// symbology family, each bar one filled rectangle, the human-readable line, and the data
// checks that refuse or mend a text before it is drawn.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/log.h"
#include "output/barcode.h"
#include "output/form_render.h"
#include "output/form_render_2d.h"

using namespace core;

namespace output {

namespace {

using platform::DeviceCap;

// Bar codes are placed and drawn only on printers whose kind bits are 0.
bool draws_barcodes(const PrintDevice& d) { return (d.printer.flags & kPrKindMask) == 0; }

// The bars of one symbol, gathered and drawn as one filled shape. Bars further off the
// page than its own width are left out and the rest is cut there: a huge module size from
// a form would otherwise make rectangles no device can hold.
class Bars {
 public:
  explicit Bars(platform::DeviceContext& dc) : dc_(dc) {
    int page = std::max(dc.device_caps(DeviceCap::HorzRes), dc.device_caps(DeviceCap::PhysicalWidth));
    if (page <= 0) page = 1 << 15;
    low_ = -int64_t(page);
    high_ = 2 * int64_t(page);
  }
  ~Bars() { flush(); }
  void add(int64_t x, int y, int64_t w, int h) {
    int64_t from = std::max(x, low_), to = std::min(x + w, high_);
    if (to <= from || h <= 0) return;
    rects_.push_back({int(from), y, int(to), y + h});
  }
  void flush() {
    if (!rects_.empty()) dc_.fill_rects(rects_, 0);
    rects_.clear();
  }

 private:
  platform::DeviceContext& dc_;
  int64_t low_ = 0, high_ = 0;
  std::vector<platform::Rect> rects_;
};

// The text under the bars, centred on them, in the font the device has selected.
void readable_line(platform::DeviceContext& dc, int x, int y, int width, std::string_view text) {
  if (text.empty() || width <= 0) return;
  int line = dc.text_metrics().height;
  platform::BkMode was = dc.set_bk_mode(platform::BkMode::Transparent);
  platform::Rect r{x, y, x + width, y + line};
  dc.draw_text(std::string(text), r,
               platform::kDtCenter | platform::kDtSingleLine | platform::kDtNoPrefix | platform::kDtNoClip);
  dc.set_bk_mode(was);
}

// Interleaved 2 of 5, Code 39 and 2 of 5: sizes in 1/300 inch; an element of width w is
// 2w + 1 pixels wide, the bars 5 x height pixels tall.
void draw_width_coded(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  platform::DeviceContext& dc = *d.dc();
  if (n.type == 'B') {
    size_t bad = bc_code39_refused(n.data);
    if (bad != std::string::npos) {
      log_message("Bar code not printed: Code 39 cannot carry \"" + std::string(1, n.data[bad]) + "\" in " + n.data);
      return;
    }
  }
  int ppi = dc.device_caps(DeviceCap::LogPixelsX);
  int64_t px[4];
  for (int i = 0; i < 4; ++i) px[i] = 2 * int64_t(fr_muldiv(ppi, n.widths[size_t(i)], 300)) + 1;
  int h = 5 * fr_muldiv(ppi, n.height, 300);
  std::vector<BarElement> run = n.type == 'A'   ? bc_interleaved25(n.data)
                                : n.type == 'B' ? bc_code39(n.data)
                                                : bc_industrial25(n.data);
  Bars bars(dc);
  int64_t at = x;
  for (const BarElement& e : run) {
    int64_t w = e.bar ? (e.wide ? px[2] : px[0]) : (e.wide ? px[3] : px[1]);
    if (e.bar) bars.add(at, y, w, h);
    at += w;
  }
  bars.flush();
  if (n.readable) {
    // Code 39 shows its text upper case, as the symbol carries it.
    std::string text = n.data;
    if (n.type == 'B')
      for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    readable_line(dc, x, y + h, int(std::min<int64_t>(at - x, 1 << 20)), text);
  }
}

int size_or_default(const BarcodeQueueItem& n, int value, int fallback) {
  return (value == 0 || (n.flags & kBarDefaultSizes)) ? fallback : value;
}

// Runs of "1" in a module text, each one bar.
void add_modules(Bars& bars, int x, int y, std::string_view modules, int m, int h, std::string_view tall = {},
                 int tall_h = 0) {
  for (size_t i = 0; i < modules.size();) {
    if (modules[i] != '1') {
      ++i;
      continue;
    }
    size_t j = i;
    bool guard = !tall.empty() && tall[i] == 'g';
    while (j < modules.size() && modules[j] == '1' && (tall.empty() || (tall[j] == 'g') == guard)) ++j;
    bars.add(int64_t(x) + int64_t(i) * m, y, int64_t(j - i) * m, guard ? tall_h : h);
    i = j;
  }
}

void draw_code128(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  int m = fr_module_pixels(d, size_or_default(n, n.widths[0], 110));
  int h = fr_height_pixels(d, n.height);
  if (m <= 0 || h <= 0) return;
  std::string modules = bc_code128_modules(bc_code128_symbols(n.data, n.mode, n.type == 'G'));
  {
    Bars bars(*d.dc());
    add_modules(bars, x, y, modules, m, h);
  }
  if (n.readable)
    readable_line(*d.dc(), x, y + h, int(std::min<int64_t>(int64_t(modules.size()) * m, 1 << 20)), n.data);
}

void draw_ean(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  std::string text;
  EanText kind = bc_ean_text(n.data, text);
  if (kind == EanText::kCheckWrong)
    log_message("Bar code check digit wrong: EAN " + n.data + " should end in " +
                std::string(1, bc_ean_check_digit(std::string_view(n.data).substr(0, n.data.size() - 1))));
  EanPattern p = bc_ean(text);
  if (p.modules.empty()) return;
  platform::DeviceContext& dc = *d.dc();
  int m = fr_module_pixels(d, size_or_default(n, n.widths[0], 100));
  int h = fr_height_pixels(d, n.height);
  if (m <= 0 || h <= 0) return;
  int line = dc.text_metrics().height;
  // Data bars stop half a text line above the guards; the digits sit in that room.
  int data_h = h - line / 2 > 0 ? h - line / 2 : 1;
  {
    Bars bars(dc);
    add_modules(bars, x, y, p.modules, m, data_h, p.guards, h);
  }
  bool ean13 = text.size() == 13;
  size_t half = ean13 ? 6 : 4;
  std::string_view left = std::string_view(text).substr(ean13 ? 1 : 0, half);
  std::string_view right = std::string_view(text).substr(ean13 ? 7 : 4, half);
  int half_w = int(half) * 7 * m;
  // The digits stand in boxes of their own that cut the guard bars where they meet, white
  // whatever background colour the device holds.
  platform::BkMode was = dc.set_bk_mode(platform::BkMode::Opaque);
  platform::Colour was_bk = dc.set_bk_colour(platform::rgb(255, 255, 255));
  unsigned format = platform::kDtCenter | platform::kDtSingleLine | platform::kDtNoPrefix;
  platform::Rect rl{x + 3 * m, y + data_h, x + 3 * m + half_w, y + data_h + line};
  dc.draw_text(std::string(left), rl, format);
  platform::Rect rr{x + 8 * m + half_w, y + data_h, x + 8 * m + 2 * half_w, y + data_h + line};
  dc.draw_text(std::string(right), rr, format);
  if (ean13) {
    platform::Rect rf{x - 8 * m, y + data_h, x - m, y + data_h + line};
    dc.draw_text(std::string(1, text[0]), rf, format);
  }
  dc.set_bk_colour(was_bk);
  dc.set_bk_mode(was);
}

void draw_dotcode(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  std::vector<DotCell> dots = bc_dotcode(n.data);
  if (dots.empty()) return;
  platform::DeviceContext& dc = *d.dc();
  int dot = fr_module_pixels(d, size_or_default(n, n.widths[0], 450));
  int pitch = fr_module_pixels(d, size_or_default(n, n.widths[2], 1200));
  if (dot <= 0 || pitch <= 0) return;
  platform::BrushSpec black;
  black.colour = 0;
  platform::GdiObject brush = dc.create_brush(black);
  platform::GdiObject old_brush = brush ? dc.select_object(brush) : 0;
  platform::BkMode was = dc.set_bk_mode(platform::BkMode::Opaque);
  int bottom = y + 9 * pitch;
  for (const DotCell& c : dots) {
    int cx = x + c.column * pitch, cy = bottom - c.level * pitch;
    dc.ellipse({cx, cy - dot, cx + dot, cy});
  }
  dc.set_bk_mode(was);
  if (old_brush) dc.select_object(old_brush);
  if (brush) dc.delete_object(brush);
}

}  // namespace

// The module size of the millimetre-based symbologies: a percentage of a third of a
// millimetre; 0 when the device cannot say its size.
int fr_module_pixels(const PrintDevice& d, int percent) {
  int wmm = d.dc()->device_caps(DeviceCap::HorzSize);
  if (wmm <= 0) return 0;
  return fr_muldiv(fr_muldiv(d.horizontal_resolution, percent, 100), 1, 3 * wmm);
}

int fr_height_pixels(const PrintDevice& d, int millimetres) {
  int hmm = d.dc()->device_caps(DeviceCap::VertSize);
  if (hmm <= 0) return 0;
  return fr_muldiv(d.vertical_resolution, millimetres, hmm);
}

const FormBar* fr_item_bar(const PrintDevice& d) {
  if (!d.current_item || d.current_item->bar == 0) return nullptr;
  const FormDescription* form = form_get(d.form);
  return form ? form_bar(*form, d.current_item->bar) : nullptr;
}

bool fr_draw_barcode(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  if (!d.dc()) return false;
  switch (n.type) {
    case 'A':
    case 'B':
    case 'C':
      draw_width_coded(d, x, y, n);
      return true;
    case 'D':
      draw_ean(d, x, y, n);
      return true;
    case 'F':
    case 'G':
      draw_code128(d, x, y, n);
      return true;
    case 'O': {
      // The dots take a one-pixel black pen.
      platform::GdiObject pen = d.dc()->create_pen({platform::PenStyle::Solid, 1, 0});
      platform::GdiObject old_pen = pen ? d.dc()->select_object(pen) : 0;
      draw_dotcode(d, x, y, n);
      if (old_pen) d.dc()->select_object(old_pen);
      if (pen) d.dc()->delete_object(pen);
      return true;
    }
    default:
      return fr_draw_2d(d, x, y, n);
  }
}

void fr_queue_barcode(PrintDevice& d, int flags, int row, int column, char type, int mode,
                      const std::array<int, 4>& widths, int height, std::string_view text, bool readable) {
  auto n = std::make_shared<BarcodeQueueItem>();
  n->flags = flags;
  n->type = type;
  n->mode = mode;
  n->widths = widths;
  n->height = height;
  n->pending = height;
  n->readable = readable;
  n->data = std::string(text);
  if (draws_barcodes(d)) {
    int div = d.divisor > 0 ? d.divisor : 1;
    const FormItem* item = d.current_item;
    n->x = fr_muldiv(d.char_width, column, div) + d.label_shift * d.label_column +
           (item ? fr_muldiv(d.char_width, item->x_hundredths, div) / 100 : 0);
    n->y = fr_muldiv(d.line_height, row, div) + (item ? fr_muldiv(d.line_height, item->y_hundredths, div) / 100 : 0);
  }
  d.barcode_queue.push_back(std::move(n));
}

// A bar code in the cell is drawn at once on every printer drawn on, whatever its kind bits:
// only queued codes wait for a page that places them.
void fr_draw_barcode_now(PrintDevice& d, int flags, char type, int mode, const std::array<int, 4>& widths, int height,
                         std::string_view text, bool readable) {
  if (!d.traits().draws || !d.dc()) return;
  BarcodeQueueItem n;
  n.flags = flags;
  n.type = type;
  n.mode = mode;
  n.widths = widths;
  n.height = height;
  n.readable = readable;
  n.data = std::string(text);
  fr_draw_barcode(d, d.rectangle.left, d.rectangle.top, n);
}

void fr_flush_barcodes(PrintDevice& d) {
  if (d.barcode_queue.empty() || !draws_barcodes(d) || !d.traits().draws || !d.dc()) return;
  std::vector<std::shared_ptr<BarcodeQueueItem>> kept;
  for (auto& n : d.barcode_queue) {
    if (n->pending && fr_draw_barcode(d, n->x, n->y, *n)) {
      n->pending = 0;
      continue;
    }
    kept.push_back(n);
  }
  d.barcode_queue.swap(kept);
}

}  // namespace output
