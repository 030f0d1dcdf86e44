// 2D bar codes on a printer drawn on: sizes from the bar entry, the module grid from the
// platform's encoder, dark runs of each row as filled rectangles inside the quiet zone.
#include "output/form_render_2d.h"

#include <algorithm>

#include "app/log.h"
#include "platform/barcode2d.h"

using namespace core;

namespace output {

namespace {

const char* symbology_name(char type) {
  switch (type) {
    case 'Q':
      return "QR Code";
    case 'q':
      return "GS1 QR Code";
    case 'M':
      return "Data Matrix";
    case 'm':
      return "GS1 Data Matrix";
    default:
      return "PDF417";
  }
}

}  // namespace

bool fr_is_2d(char type) { return type == 'Q' || type == 'q' || type == 'M' || type == 'm' || type == 'P'; }

bool fr_draw_2d(PrintDevice& d, int x, int y, const BarcodeQueueItem& n) {
  if (!fr_is_2d(n.type)) return false;
  if (!d.dc()) return true;
  platform::Symbol2DRequest request;
  request.kind = n.type == 'Q' || n.type == 'q'   ? platform::Symbology2D::QrCode
                 : n.type == 'M' || n.type == 'm' ? platform::Symbology2D::DataMatrix
                                                  : platform::Symbology2D::Pdf417;
  request.gs1 = n.type == 'q' || n.type == 'm';
  bool defaults = (n.flags & kBarDefaultSizes) != 0;
  request.error_correction = defaults ? 0 : n.widths[1];
  request.columns = defaults ? 0 : n.widths[2];
  request.data = n.data;
  platform::ModuleGrid grid;
  std::string error;
  if (!platform::barcode2d_encode(request, &grid, &error)) {
    log_message(std::string("Bar code not printed: ") + symbology_name(n.type) + ": " + error);
    return true;
  }
  // Module size: a percentage of a third of a millimetre, as for the 1D kinds.
  int percent =
      defaults || n.widths[0] == 0 ? (request.kind == platform::Symbology2D::Pdf417 ? 100 : 150) : n.widths[0];
  int m = fr_module_pixels(d, percent);
  if (m <= 0) return true;
  // PDF417 rows share the height of the entry when it gives one (millimetres).
  int fixed_row = 0;
  if (request.kind == platform::Symbology2D::Pdf417 && n.height > 0 && !defaults && grid.rows > 0)
    fixed_row = std::max(1, fr_height_pixels(d, n.height) / grid.rows);
  const int left = x + grid.quiet_zone * m;
  int top = y + grid.quiet_zone * m;
  std::vector<platform::Rect> rects;
  for (int r = 0; r < grid.rows; ++r) {
    int row_h = fixed_row > 0 ? fixed_row : grid.row_heights[size_t(r)] * m;
    for (int c = 0; c < grid.width;) {
      if (!grid.at(r, c)) {
        ++c;
        continue;
      }
      int e = c;
      while (e < grid.width && grid.at(r, e)) ++e;
      rects.push_back({left + c * m, top, left + e * m, top + row_h});
      c = e;
    }
    top += row_h;
  }
  d.dc()->fill_rects(rects, 0);
  return true;
}

}  // namespace output
