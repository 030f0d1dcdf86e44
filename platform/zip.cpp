// Unpacking archives, reached through the libzip module.
#include "platform/zip.h"

#include "platform/zip_backend.h"

namespace platform {

// Forwards to the Unzipper that backend<Unzipper>() finds: without one, zip_available answers
// false and zip_unpack returns 1 before any file is written, while otherwise the unpacker's own
// result passes through.
bool zip_available() { return backend<Unzipper>() != nullptr; }

int zip_unpack(const std::string& archive_path, const std::string& filter, const std::string& folder,
               const std::function<std::string(const std::string& member)>& output_name, const ZipLimits& limits) {
  Unzipper* z = backend<Unzipper>();
  return z ? z->unpack(archive_path, filter, folder, output_name, limits) : 1;
}

}  // namespace platform
