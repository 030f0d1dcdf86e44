// What the libzip module (brindlemarch-zip.so) does: unpacking archives (see platform/zip.h).
#pragma once
#include <functional>
#include <string>

#include "platform/backend.h"
#include "platform/zip.h"

namespace platform {

struct Unzipper {
  static constexpr const char* kModule = "zip";
  static constexpr const char* kEntry = "bm_unzipper";

  virtual int unpack(const std::string& archive_path, const std::string& filter, const std::string& folder,
                     const std::function<std::string(const std::string& member)>& output_name,
                     const ZipLimits& limits) = 0;

 protected:
  ~Unzipper() = default;  // the module keeps its object for the life of the process
};

}  // namespace platform
