// The table of the OpenSSL module.
#include "platform/secret_backend.h"

namespace platform::secret {
// Hands out one static table that begins with its own size and points to the sealing and opening
// functions; the pointer stays valid between calls.
std::string protect(const std::string& plain);
bool unprotect(const std::string& value, std::string* plain);
}  // namespace platform::secret

extern "C" const void* bm_backend_secret() {
  static const platform::SecretBackend table{sizeof(platform::SecretBackend), platform::secret::protect,
                                             platform::secret::unprotect};
  return &table;
}
