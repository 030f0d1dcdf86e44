// The table of the libzint module.
#include "platform/barcode2d_backend.h"

namespace platform::zint {
bool encode(const Symbol2DRequest& request, ModuleGrid* grid, std::string* error);
}  // namespace platform::zint

extern "C" const void* bm_backend_zint() {
  static const platform::Barcode2DBackend table{sizeof(platform::Barcode2DBackend), platform::zint::encode};
  return &table;
}
