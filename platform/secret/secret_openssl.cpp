// Secret protection with OpenSSL: AES-256-GCM under a per-user key file; the module's sealer.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "platform/secret.h"
#include "platform/secret_backend.h"

namespace platform::secret {

namespace {

// Seals text into a printable value and opens it again, with a key that load_key and read_key take
// from the user's key file on each call. Sealing may create that file; opening only reads it. Both
// directions feed the prefix to the cipher as authenticated data and share one byte layout: nonce,
// cipher text, tag. A failure at any step yields an empty text, never a partial one.
constexpr std::string_view kPrefix = kProtectedPrefix;
constexpr size_t kPrefixLen = kPrefix.size();
constexpr size_t kKeyLen = 32, kNonceLen = 12, kTagLen = 16;

// Fills key only from a regular file of exactly 32 bytes owned by the effective user. Mode 0640 is
// refused, since 0640 & 077 leaves 040; O_NOFOLLOW refuses a symbolic link as the last path
// component.
bool read_key(const std::string& path, unsigned char* key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  // A key others may read or that is not ours is no key of this user's.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
            st.st_size == off_t(kKeyLen) && ::read(fd, key, kKeyLen) == ssize_t(kKeyLen);
  ::close(fd);
  return ok;
}

// The key, made on first use. A new key is written to a private temporary file and linked
// into place, so two programs starting at once end up with the same key.
bool load_key(unsigned char* key) {
  std::string path = secret_key_path();
  if (read_key(path, key)) return true;
  // Replacing the file would make every value sealed under the old key impossible to open.
  if (access(path.c_str(), F_OK) == 0) return false;  // there, but not usable: never replaced
  std::string folder = path.substr(0, path.rfind('/'));
  // The configuration folder itself may not exist yet on a fresh home.
  make_folder(folder.substr(0, folder.rfind('/')));
  make_folder(folder);
  ::chmod(folder.c_str(), 0700);
  unsigned char fresh[kKeyLen];
  if (RAND_bytes(fresh, int(kKeyLen)) != 1) return false;
  std::string tmp = path + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  bool written = fchmod(fd, 0600) == 0 && ::write(fd, fresh, kKeyLen) == ssize_t(kKeyLen) && fsync(fd) == 0;
  ::close(fd);
  // Unlike rename, link fails when the name already exists, so the program that comes second
  // leaves the first one's key alone. The result is ignored because the read below picks up
  // whichever key is in place.
  bool linked = written && ::link(name.data(), path.c_str()) == 0;
  ::unlink(name.data());
  (void)linked;
  OPENSSL_cleanse(fresh, sizeof fresh);
  return read_key(path, key);
}

std::string b64_encode(const std::vector<unsigned char>& bytes) {
  // The extra byte takes the NUL that EVP_EncodeBlock appends: 28 bytes need 40 characters plus
  // one, and the resize drops it again.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
  out.resize(size_t(n));
  return out;
}

bool b64_decode(const std::string& text, std::vector<unsigned char>& out) {
  if (text.empty() || text.size() % 4 != 0) return false;
  out.assign(text.size() / 4 * 3 + 1, 0);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts padding as zero bytes. 40 characters ending in "==" give 30, less 2 is
  // the original 28.
  size_t pad = (text[text.size() - 1] == '=') + (text[text.size() - 2] == '=');
  out.resize(size_t(n) - pad);
  return true;
}

}  // namespace

class OpensslSealer final : public Sealer {
 public:
  std::string seal(const std::string& plain) override;
  bool open(const std::string& value, std::string* plain) override;
};

std::string OpensslSealer::seal(const std::string& plain) {
  unsigned char key[kKeyLen];
  if (!load_key(key)) return {};
  // GCM cipher text is as long as its input: 5 characters make 12 + 5 + 16 = 33 bytes, 44 in
  // Base64, 49 with the prefix.
  std::vector<unsigned char> blob(kNonceLen + plain.size() + kTagLen);
  std::string result;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0, fin = 0;
  // A null output marks the prefix as data that is authenticated but not encrypted. The tag exists
  // only after the final step, so it is fetched last.
  if (ctx && RAND_bytes(blob.data(), int(kNonceLen)) == 1 &&
      EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, blob.data()) == 1 &&
      EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kPrefix.data()), int(kPrefixLen)) ==
          1 &&
      EVP_EncryptUpdate(ctx, blob.data() + kNonceLen, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        int(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx, blob.data() + kNonceLen + len, &fin) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(kTagLen), blob.data() + kNonceLen + plain.size()) == 1) {
    result = std::string(kPrefix) + b64_encode(blob);
  }
  EVP_CIPHER_CTX_free(ctx);
  OPENSSL_cleanse(key, sizeof key);
  return result;
}

bool OpensslSealer::open(const std::string& value, std::string* plain) {
  plain->clear();
  if (!is_protected(value)) {
    *plain = value;
    return true;
  }
  std::vector<unsigned char> blob;
  // Exactly 28 bytes is valid: the sealed form of an empty text.
  if (!b64_decode(value.substr(kPrefixLen), blob) || blob.size() < kNonceLen + kTagLen) return false;
  unsigned char key[kKeyLen];
  // No key is made here, as a new one could not open an existing value.
  if (!read_key(secret_key_path(), key)) return false;
  size_t n = blob.size() - kNonceLen - kTagLen;
  std::string out(n, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0, fin = 0;
  // The final step checks the tag, so the tag must be set before it.
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, blob.data()) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kPrefix.data()),
                              int(kPrefixLen)) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len, blob.data() + kNonceLen,
                              int(n)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(kTagLen), blob.data() + kNonceLen + n) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
  EVP_CIPHER_CTX_free(ctx);
  OPENSSL_cleanse(key, sizeof key);
  // Decrypted bytes reach the caller only once the tag has matched.
  if (ok) *plain = std::move(out);
  return ok;
}

}  // namespace platform::secret

// The module's one object, for the process: it keeps nothing of a run.
extern "C" platform::Sealer* bm_sealer() {
  // Built on the first call and shared by all callers, who must not delete it.
  static platform::secret::OpensslSealer sealer;
  return &sealer;
}
