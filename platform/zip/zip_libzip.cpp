// Zip archives through libzip.
#include "platform/zip.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace platform::libzip {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct MemberCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool filter_matches(const std::string& filter, const std::string& member) {
  if (filter.empty() || filter == "*.*" || filter == "*") return true;
  std::string file = member.substr(member.find_last_of('/') + 1);
  return fnmatch(filter.c_str(), file.c_str(), 0) == 0;
}

// A member's output name must be a plain file name, so that nothing lands outside the folder.
bool safe_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Writes one member to a temporary file beside the target, then renames it over the target.
int write_member(zip_t* archive, zip_uint64_t index, const std::string& target) {
  std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen_index(archive, index, 0));
  if (!member) return 3;
  std::string temp = target + ".part";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 4;
  std::vector<char> buffer(64 * 1024);
  int result = 0;
  for (;;) {
    zip_int64_t n = zip_fread(member.get(), buffer.data(), buffer.size());
    if (n < 0) {
      result = 5;
      break;
    }
    if (n == 0) break;
    const char* p = buffer.data();
    zip_int64_t left = n;
    while (left > 0) {
      ssize_t w = ::write(fd, p, size_t(left));
      if (w <= 0) {
        result = 6;
        break;
      }
      p += w;
      left -= w;
    }
    if (result) break;
  }
  if (::close(fd) != 0 && result == 0) result = 6;
  if (result == 0 && std::rename(temp.c_str(), target.c_str()) != 0) result = 7;
  if (result) ::unlink(temp.c_str());
  return result;
}

}  // namespace

int zip_unpack(const std::string& archive_path, const std::string& filter, const std::string& folder,
               const std::function<std::string(const std::string& member)>& output_name) {
  int error = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archive_path.c_str(), ZIP_RDONLY, &error));
  if (!archive) return 2;
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  int written = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), 0);
    if (!raw) return 3;
    std::string name = raw;
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    if (!filter_matches(filter, name)) continue;
    std::string out = output_name ? output_name(name) : name.substr(name.find_last_of('/') + 1);
    if (!safe_file_name(out)) return 8;
    if (int r = write_member(archive.get(), zip_uint64_t(i), dir + out)) return r;
    ++written;
  }
  // An archive without a matching member yields no document: that is no success.
  return written > 0 ? 0 : 9;
}

}  // namespace platform::libzip
