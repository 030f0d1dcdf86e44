// The table of the libzip module.
#include "platform/zip_backend.h"

namespace platform::libzip {
// Hands out one constant table, built on the first call and shared by later ones, that pairs its
// own size with the unpacking function.
int zip_unpack(const std::string& archive_path, const std::string& filter, const std::string& folder,
               const std::function<std::string(const std::string& member)>& output_name,
               const platform::ZipLimits& limits);
}  // namespace platform::libzip

extern "C" const void* bm_backend_zip() {
  static const platform::ZipBackend table{sizeof(platform::ZipBackend), platform::libzip::zip_unpack};
  return &table;
}
