// 2D bar codes, reached through the libzint module.
#include "platform/barcode2d.h"

#include "platform/barcode2d_backend.h"

namespace platform {

bool barcode2d_available() { return backend<Barcode2DEncoder>() != nullptr; }

bool barcode2d_encode(const Symbol2DRequest& request, ModuleGrid* grid, std::string* error) {
  Barcode2DEncoder* b = backend<Barcode2DEncoder>();
  if (!b) {
    if (error) *error = "no 2D bar-code encoder (brindlemarch-zint.so)";
    return false;
  }
  return b->encode(request, grid, error);
}

}  // namespace platform
