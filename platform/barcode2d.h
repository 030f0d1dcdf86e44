// Two-dimensional bar codes (QR Code, Data Matrix, PDF417): the symbol as a grid of dark and
// light modules, for the form renderer to draw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class Symbology2D { QrCode, DataMatrix, Pdf417 };

struct Symbol2DRequest {
  Symbology2D kind = Symbology2D::QrCode;
  // GS1 data: application identifiers in parentheses, "(01)09501101530003(17)250101".
  bool gs1 = false;
  // QR Code: error correction 1 to 4 (L, M, Q, H); PDF417: security level 0 to 8 plus 1.
  // 0 leaves the choice to the encoder.
  int error_correction = 0;
  // PDF417: data columns 1 to 30; 0 leaves the choice to the encoder.
  int columns = 0;
  std::string data;  // bytes as the form gives them (Windows-1252)
};

// The modules without quiet zone, row by row from the top.
struct ModuleGrid {
  int width = 0;
  int rows = 0;
  // Height of each row in modules (1 for the matrix codes; PDF417 rows are taller).
  std::vector<int> row_heights;
  std::vector<uint8_t> dark;  // rows x width, 1 for a dark module
  // The light margin every reader needs around the symbol, in modules.
  int quiet_zone = 0;
  bool at(int row, int column) const { return dark[size_t(row) * size_t(width) + size_t(column)] != 0; }
};

// Whether the 2D encoder is usable in this process.
bool barcode2d_available();
// Encodes the request; false with the encoder's reason in *error when the data does not fit
// the symbology (too long, bad GS1 data) or no encoder can be had.
bool barcode2d_encode(const Symbol2DRequest& request, ModuleGrid* grid, std::string* error);

}  // namespace platform
