// Protection of stored secrets (passwords in the configuration tables) for the current user.
#pragma once
#include <string>

namespace platform {

// The mark that begins every protected value.
inline constexpr char kProtectedPrefix[] = "BMP1:";

// The protected form of a text: "BMP1:" and the Base64 of a random nonce, the AES-256-GCM
// cipher text and its tag, under a key of this user kept in a file of mode 0600 that is
// made on first use. Empty when no key can be had.
std::string protect(const std::string& plain);
// Whether a stored value is in the protected form.
bool is_protected(const std::string& value);
// The plain text of a stored value; a value not in the protected form is plain text already.
// False (and an empty text) when a protected value cannot be opened: another user's key, or
// a damaged value.
bool unprotect(const std::string& value, std::string* plain);
// The key file: $XDG_CONFIG_HOME/brindlemarch/secret.key (or ~/.config/...).
std::string secret_key_path();

}  // namespace platform
