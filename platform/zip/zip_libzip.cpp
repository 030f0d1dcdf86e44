// Zip archives through libzip: the module's unpacker.
#include "platform/zip.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/zip_backend.h"

namespace platform::libzip {
namespace {

// Unpacks the matching members of an archive one by one: unpack walks the entries in archive
// order, filters them, settles and checks an output name, and has write_member stream the data
// into a temporary file that is renamed into place. One running byte count is shared by all
// members, so the total limit holds across the archive. The first failure ends the run with its
// code, and members already renamed stay in the folder. The closer types release the libzip
// handles on each return path.
struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct MemberCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool filter_matches(const std::string& filter, const std::string& member) {
  if (filter.empty() || filter == "*.*" || filter == "*") return true;
  // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole name is kept;
  // "docs/a.txt" gives "a.txt".
  std::string file = member.substr(member.find_last_of('/') + 1);
  return fnmatch(filter.c_str(), file.c_str(), 0) == 0;
}

// A member's output name must be a plain file name, so that nothing lands outside the folder.
bool safe_file_name(const std::string& name) {
  // A NUL is refused because c_str() would end the path there, giving another name than the one
  // checked.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Writes one member to a new temporary file beside the target (never through a link, never
// executable), then renames it over the target. Counts what it writes against the limits.
int write_member(zip_t* archive, zip_uint64_t index, const std::string& target, const ZipLimits& limits,
                 uint64_t& total) {
  std::unique_ptr<zip_file_t, MemberCloser> member(zip_fopen_index(archive, index, 0));
  if (!member) return 3;
  uint64_t member_bound = UINT64_MAX;
  zip_stat_t st;
  if (limits.ratio && zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_SIZE)) {
    uint64_t packed = st.comp_size ? st.comp_size : 1;
    // The division keeps the product from overflowing. With ratio 100, a member packed to 1000
    // bytes may grow to 100000, which the default floor then raises to 1048576.
    member_bound = packed > UINT64_MAX / limits.ratio ? UINT64_MAX : packed * limits.ratio;
    if (member_bound < limits.ratio_floor) member_bound = limits.ratio_floor;
  }
  std::string temp = file_temp_name(target);
  int fd = file_create_new(temp, 0600);
  if (fd < 0) return 4;
  uint64_t member_bytes = 0;
  std::vector<char> buffer(64 * 1024);
  int result = 0;
  for (;;) {
    zip_int64_t n = zip_fread(member.get(), buffer.data(), buffer.size());
    if (n < 0) {
      result = 5;
      break;
    }
    if (n == 0) break;
    member_bytes += uint64_t(n);
    // Checked before writing, so total never exceeds total_bytes and the subtraction cannot wrap
    // below zero.
    if (member_bytes > member_bound || uint64_t(n) > limits.total_bytes - total) {
      result = kZipTooLarge;
      break;
    }
    total += uint64_t(n);
    const char* p = buffer.data();
    zip_int64_t left = n;
    // write may take fewer bytes than asked, so the rest is offered again until the block is out.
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
  // close can still report a failed write, so it counts as one, but an earlier failure keeps its
  // own code.
  if (::close(fd) != 0 && result == 0) result = 6;
  if (result == 0 && std::rename(temp.c_str(), target.c_str()) != 0) result = 7;
  if (result) ::unlink(temp.c_str());
  return result;
}

}  // namespace

class LibzipUnzipper final : public Unzipper {
 public:
  int unpack(const std::string& archive_path, const std::string& filter, const std::string& folder,
             const std::function<std::string(const std::string& member)>& output_name,
             const ZipLimits& limits) override;
};

int LibzipUnzipper::unpack(const std::string& archive_path, const std::string& filter, const std::string& folder,
                           const std::function<std::string(const std::string& member)>& output_name,
                           const ZipLimits& limits) {
  uint64_t total = 0;
  struct Report {
    const ZipLimits& limits;
    uint64_t& total;
    // Runs on each return of unpack, so the caller gets the count after a failure too: 0 when the
    // archive did not open.
    ~Report() {
      if (limits.written) *limits.written = total;
    }
  } report{limits, total};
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
    if (int r = write_member(archive.get(), zip_uint64_t(i), dir + out, limits, total)) return r;
    ++written;
  }
  // An archive without a matching member yields no document: that is no success.
  return written > 0 ? 0 : 9;
}

}  // namespace platform::libzip

// The module's one object, for the process: it keeps nothing of a run.
extern "C" platform::Unzipper* bm_unzipper() {
  static platform::libzip::LibzipUnzipper unzipper;
  return &unzipper;
}
