// What the OpenSSL module (brindlemarch-secret.so) does: sealing and opening passwords.
#pragma once
#include "platform/backend.h"
#include "platform/secret.h"

namespace platform {

struct SecretBackend {
  unsigned size = sizeof(SecretBackend);
  decltype(&platform::protect) seal;
  decltype(&platform::unprotect) open;
};

// The module's table, loaded at the first call; null when it cannot be loaded.
inline const SecretBackend* secret_backend() {
  static const SecretBackend* table = backend<SecretBackend>("secret");
  return table;
}

}  // namespace platform
