// What the libzip module (brindlemarch-zip.so) does: unpacking archives.
#pragma once
#include "platform/backend.h"
#include "platform/zip.h"

namespace platform {

struct ZipBackend {
  unsigned size = sizeof(ZipBackend);
  decltype(&zip_unpack) unpack;
};

// The module's table, loaded at the first call; null when it cannot be loaded.
inline const ZipBackend* zip_backend() {
  static const ZipBackend* table = backend<ZipBackend>("zip");
  return table;
}

}  // namespace platform
