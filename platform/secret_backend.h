// What the OpenSSL module (brindlemarch-secret.so) does: sealing and opening passwords (see
// platform/secret.h).
#pragma once
#include <string>

#include "platform/backend.h"

namespace platform {

struct Sealer {
  static constexpr const char* kModule = "secret";
  static constexpr const char* kEntry = "bm_sealer";

  virtual std::string seal(const std::string& plain) = 0;
  virtual bool open(const std::string& value, std::string* plain) = 0;

 protected:
  ~Sealer() = default;  // the module keeps its object for the life of the process
};

}  // namespace platform
