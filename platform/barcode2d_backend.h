// What the libzint module (brindlemarch-zint.so) does: encoding 2D bar codes (see
// platform/barcode2d.h).
#pragma once
#include <string>

#include "platform/backend.h"
#include "platform/barcode2d.h"

namespace platform {

struct Barcode2DEncoder {
  static constexpr const char* kModule = "zint";
  static constexpr const char* kEntry = "bm_barcode2d_encoder";

  virtual bool encode(const Symbol2DRequest& request, ModuleGrid* grid, std::string* error) = 0;

 protected:
  ~Barcode2DEncoder() = default;  // the module keeps its object for the life of the process
};

}  // namespace platform
