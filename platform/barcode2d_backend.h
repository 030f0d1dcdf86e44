// What the libzint module (brindlemarch-zint.so) does: encoding 2D bar codes.
#pragma once
#include "platform/backend.h"
#include "platform/barcode2d.h"

namespace platform {

struct Barcode2DBackend {
  unsigned size = sizeof(Barcode2DBackend);
  decltype(&barcode2d_encode) encode;
};

// The module's table, loaded at the first call; null when it cannot be loaded.
inline const Barcode2DBackend* barcode2d_backend() {
  static const Barcode2DBackend* table = backend<Barcode2DBackend>("zint");
  return table;
}

}  // namespace platform
