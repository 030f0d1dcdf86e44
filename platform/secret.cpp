// Protected values: the form is known here, the sealing and opening are the OpenSSL
// module's, so that reading a plain value loads nothing.
#include "platform/secret.h"

#include "platform/paths.h"
#include "platform/secret_backend.h"

namespace platform {

bool is_protected(const std::string& value) {
  return value.compare(0, sizeof kProtectedPrefix - 1, kProtectedPrefix) == 0;
}

std::string secret_key_path() { return config_home() + "/brindlemarch/secret.key"; }

std::string protect(const std::string& plain) {
  Sealer* s = backend<Sealer>();
  return s ? s->seal(plain) : std::string();
}

bool unprotect(const std::string& value, std::string* plain) {
  if (!is_protected(value)) {
    *plain = value;
    return true;
  }
  if (Sealer* s = backend<Sealer>()) return s->open(value, plain);
  plain->clear();
  return false;
}

}  // namespace platform
