// 2D bar codes through libzint: the module's encoder, which hands a symbol back as its module grid.
#include <zint.h>

#include <cmath>
#include <memory>

#include "platform/barcode2d.h"
#include "platform/barcode2d_backend.h"
#include "platform/text_utf8.h"

namespace platform::zint {
namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

bool module_dark(const zint_symbol& s, int row, int column) {
  return (s.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

}  // namespace

class ZintEncoder final : public Barcode2DEncoder {
 public:
  bool encode(const Symbol2DRequest& request, ModuleGrid* grid, std::string* error) override;
};

bool ZintEncoder::encode(const Symbol2DRequest& request, ModuleGrid* grid, std::string* error) {
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    if (error) *error = "out of memory";
    return false;
  }
  zint_symbol& s = *symbol;
  int quiet = 0;
  switch (request.kind) {
    case Symbology2D::QrCode:
      s.symbology = BARCODE_QRCODE;
      if (request.error_correction >= 1 && request.error_correction <= 4) s.option_1 = request.error_correction;
      quiet = 4;
      break;
    case Symbology2D::DataMatrix:
      s.symbology = BARCODE_DATAMATRIX;
      s.option_3 = DM_SQUARE;
      quiet = 1;
      break;
    case Symbology2D::Pdf417:
      s.symbology = BARCODE_PDF417;
      if (request.error_correction >= 1 && request.error_correction <= 9) s.option_1 = request.error_correction - 1;
      if (request.columns >= 1 && request.columns <= 30) s.option_2 = request.columns;
      quiet = 2;
      break;
  }
  // GS1 data is ASCII with the identifiers in parentheses; other texts are Windows-1252,
  // handed over as UTF-8 so that the encoder picks the character set readers expect.
  std::string data;
  if (request.gs1) {
    s.input_mode = GS1_MODE | GS1PARENS_MODE;
    data = request.data;
  } else {
    s.input_mode = UNICODE_MODE;
    data = cp1252_to_utf8(request.data);
    // Letters beyond ASCII go as UTF-8 with its ECI: without one, readers guess the
    // character set of the bytes, and some guess a Japanese one.
    for (unsigned char c : data)
      if (c >= 0x80 && request.kind != Symbology2D::Pdf417) s.eci = 26;
  }
  if (data.empty()) {
    if (error) *error = "no data";
    return false;
  }
  int rc = ZBarcode_Encode(&s, reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  if (rc >= ZINT_ERROR) {
    if (error) *error = s.errtxt;
    return false;
  }
  if (s.rows <= 0 || s.width <= 0) {
    if (error) *error = "empty symbol";
    return false;
  }
  grid->width = s.width;
  grid->rows = s.rows;
  grid->quiet_zone = quiet;
  grid->row_heights.assign(size_t(s.rows), 1);
  if (request.kind == Symbology2D::Pdf417)
    for (int r = 0; r < s.rows; ++r)
      grid->row_heights[size_t(r)] = std::max(1, int(std::lround(s.row_height[r] > 0 ? s.row_height[r] : 3)));
  grid->dark.assign(size_t(s.rows) * size_t(s.width), 0);
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.width; ++c) grid->dark[size_t(r) * size_t(s.width) + size_t(c)] = module_dark(s, r, c);
  return true;
}

}  // namespace platform::zint

// The module's one object, for the process: it keeps nothing of a run.
extern "C" platform::Barcode2DEncoder* bm_barcode2d_encoder() {
  static platform::zint::ZintEncoder encoder;
  return &encoder;
}
