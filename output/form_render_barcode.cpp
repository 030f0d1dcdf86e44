// Bar codes drawn module by module: the queue of the page, the pixel sizes of each
// symbology family and the drawing of bars as single-pixel lines.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "output/barcode.h"
#include "output/form_render.h"

namespace {

using platform::DeviceCap;

// Bar codes are placed and drawn only on printers whose kind bits are 0.
bool draws_barcodes(const PrintDevice& d) { return (d.printer.flags & 0x1F) == 0; }

// One bar of w pixels and h pixels tall, as w single-pixel lines. Lines further off the
// page than its own width are left out: a huge module size from a form would otherwise
// draw millions of lines nobody can see.
void bar(platform::DeviceContext& dc, int x, int y, int w, int h) {
  int page = std::max(dc.device_caps(DeviceCap::HorzRes), dc.device_caps(DeviceCap::PhysicalWidth));
  if (page <= 0) page = 1 << 15;
  const int64_t low = -int64_t(page), high = 2 * int64_t(page);
  int64_t from = std::max<int64_t>(x, low), to = std::min<int64_t>(int64_t(x) + w, high);
  for (int64_t c = from; c < to; ++c) {
    dc.move_to(int(c), y);
    dc.line_to(int(c), y + h);
  }
}

// Interleaved 2 of 5, Code 39 and 2 of 5: sizes in 1/300 inch; an element of width w is
// 2w + 1 pixels wide, the bars 5 x height pixels tall.
void draw_width_coded(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  platform::DeviceContext& dc = *d.dc;
  int ppi = dc.device_caps(DeviceCap::LogPixelsX);
  int px[4];
  for (int i = 0; i < 4; ++i) px[i] = 2 * fr_muldiv(ppi, n.widths[size_t(i)], 300) + 1;
  int h = 5 * fr_muldiv(ppi, n.height, 300);
  std::vector<BarElement> run = n.type == 'A'   ? bc_interleaved25(n.data)
                                : n.type == 'B' ? bc_code39(n.data)
                                                : bc_industrial25(n.data);
  for (const BarElement& e : run) {
    int w = e.bar ? (e.wide ? px[2] : px[0]) : (e.wide ? px[3] : px[1]);
    if (e.bar) bar(dc, x, y, w, h);
    x += w;
  }
}

// The module size of the millimetre-based symbologies: a percentage of a third of a
// millimetre; 0 when the device cannot say its size.
int module_pixels(const PrintDevice& d, int percent) {
  int wmm = d.dc->device_caps(DeviceCap::HorzSize);
  if (wmm <= 0) return 0;
  return fr_muldiv(fr_muldiv(d.horizontal_resolution, percent, 100), 1, 3 * wmm);
}

int height_pixels(const PrintDevice& d, int millimetres) {
  int hmm = d.dc->device_caps(DeviceCap::VertSize);
  if (hmm <= 0) return 0;
  return fr_muldiv(d.vertical_resolution, millimetres, hmm);
}

int size_or_default(const BarcodeQueueItem& n, int value, int fallback) {
  return (value == 0 || (n.flags & 1)) ? fallback : value;
}

void draw_modules(platform::DeviceContext& dc, int x, int y, std::string_view modules, int m, int h) {
  for (size_t i = 0; i < modules.size(); ++i)
    if (modules[i] == '1') bar(dc, x + int(i) * m, y, m, h);
}

void draw_code128(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  int m = module_pixels(d, size_or_default(n, n.widths[0], 110));
  int h = height_pixels(d, n.height);
  if (m <= 0 || h <= 0) return;
  draw_modules(*d.dc, x, y, bc_code128_modules(bc_code128_symbols(n.data, n.mode, n.type == 'G')), m, h);
}

void draw_ean(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  EanPattern p = bc_ean(n.data);
  if (p.modules.empty()) return;
  platform::DeviceContext& dc = *d.dc;
  int m = module_pixels(d, size_or_default(n, n.widths[0], 100));
  int h = height_pixels(d, n.height);
  if (m <= 0 || h <= 0) return;
  int line = dc.text_metrics().height;
  // Data bars stop half a text line above the guards; the digits sit in that room.
  int data_h = h - line / 2 > 0 ? h - line / 2 : 1;
  for (size_t i = 0; i < p.modules.size(); ++i)
    if (p.modules[i] == '1') bar(dc, x + int(i) * m, y, m, p.guards[i] == 'g' ? h : data_h);
  bool ean13 = n.data.size() == 13;
  size_t half = ean13 ? 6 : 4;
  std::string_view left = std::string_view(n.data).substr(ean13 ? 1 : 0, half);
  std::string_view right = std::string_view(n.data).substr(ean13 ? 7 : 4, half);
  int half_w = int(half) * 7 * m;
  platform::BkMode was = dc.set_bk_mode(platform::BkMode::Opaque);
  unsigned format = platform::kDtCenter | platform::kDtSingleLine | platform::kDtNoPrefix;
  platform::Rect rl{x + 3 * m, y + data_h, x + 3 * m + half_w, y + data_h + line};
  dc.draw_text(std::string(left), rl, format);
  platform::Rect rr{x + 8 * m + half_w, y + data_h, x + 8 * m + 2 * half_w, y + data_h + line};
  dc.draw_text(std::string(right), rr, format);
  if (ean13) {
    platform::Rect rf{x - 8 * m, y + data_h, x - m, y + data_h + line};
    dc.draw_text(std::string(1, n.data[0]), rf, format);
  }
  dc.set_bk_mode(was);
}

void draw_dotcode(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  std::vector<DotCell> dots = bc_dotcode(n.data);
  if (dots.empty()) return;
  platform::DeviceContext& dc = *d.dc;
  int dot = module_pixels(d, size_or_default(n, n.widths[0], 450));
  int pitch = module_pixels(d, size_or_default(n, n.widths[2], 1200));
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

const FormBar* fr_item_bar(const PrintDevice& d) {
  if (!d.form || !d.current_item || d.current_item->bar == 0) return nullptr;
  return form_bar(*d.form, d.current_item->bar);
}

bool fr_draw_barcode(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  if (!d.dc) return false;
  bool known = true;
  platform::GdiObject pen = d.dc->create_pen({platform::PenStyle::Solid, 1, 0});
  platform::GdiObject old_pen = pen ? d.dc->select_object(pen) : 0;
  switch (n.type) {
    case 'A':
    case 'B':
    case 'C':
      draw_width_coded(d, x, y, n);
      break;
    case 'D':
      draw_ean(d, x, y, n);
      break;
    case 'F':
    case 'G':
      draw_code128(d, x, y, n);
      break;
    case 'O':
      draw_dotcode(d, x, y, n);
      break;
    default:
      known = false;
      break;
  }
  if (old_pen) d.dc->select_object(old_pen);
  if (pen) d.dc->delete_object(pen);
  return known;
}

void fr_queue_barcode(PrintDevice& d, int flags, int row, int column, char type, int mode,
                      const std::array<int, 4>& widths, int height, std::string_view text) {
  auto n = std::make_shared<BarcodeQueueItem>();
  n->flags = flags;
  n->type = type;
  n->mode = mode;
  n->widths = widths;
  n->height = height;
  n->pending = height;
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

void fr_draw_barcode_now(PrintDevice& d, int flags, char type, int mode, const std::array<int, 4>& widths, int height,
                         std::string_view text) {
  if (d.kind != kKindGdi || !d.dc || !draws_barcodes(d)) return;
  BarcodeQueueItem n;
  n.flags = flags;
  n.type = type;
  n.mode = mode;
  n.widths = widths;
  n.height = height;
  n.data = std::string(text);
  fr_draw_barcode(d, d.rectangle.left, d.rectangle.top, n);
}

void fr_flush_barcodes(PrintDevice& d) {
  if (d.barcode_queue.empty() || !draws_barcodes(d) || d.kind != kKindGdi || !d.dc) return;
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
