// Directory entries, whole copies, and the lock and sibling files of an office document.
#include "office/document_files.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"

namespace office {

namespace fs = std::filesystem;

namespace {
constexpr const char* kLockPrefix = ".~lock.";

std::string base_of(const std::string& file_name) {
  size_t dot = file_name.rfind('.');
  return dot == std::string::npos || dot == 0 ? file_name : file_name.substr(0, dot);
}

// A part file of its own beside the target: the export folder is shared, so no name that
// another process could have chosen (or put a link at) is ever written through.
std::string part_path(const std::string& to) { return platform::file_temp_name(to); }

bool copy_to_part(const std::string& from, const std::string& part) {
  return platform::file_copy_to_new(from, part, 0600);
}

bool rename_part(const std::string& part, const std::string& to) {
  std::error_code ec, ignored;
  fs::rename(part, to, ec);
  if (ec) fs::remove(part, ignored);
  return !ec;
}

int64_t age_ms(const OfficeEntry& e) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (int64_t(now.tv_sec) - e.seconds) * 1000 + (int64_t(now.tv_nsec) - e.nanoseconds) / 1000000;
}
}  // namespace

OfficeEntry office_lookup(const std::string& path) {
  OfficeEntry e;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return e;
  e.found = true;
  e.seconds = int64_t(st.st_mtim.tv_sec);
  e.nanoseconds = int64_t(st.st_mtim.tv_nsec);
  e.size = int64_t(st.st_size);
  return e;
}

bool office_entry_changed(const OfficeEntry& reference, const OfficeEntry& now) {
  return reference.seconds != now.seconds || reference.nanoseconds != now.nanoseconds;
}

bool office_copy_file(const std::string& from, const std::string& to) {
  std::string part = part_path(to);
  return copy_to_part(from, part) && rename_part(part, to);
}

OfficeCopy office_copy_whole(const std::string& from, const std::string& to, int settle_ms) {
  OfficeEntry before = office_lookup(from);
  if (!before.found) return OfficeCopy::Failed;
  // A file written a moment ago may still be growing. A time ahead of our clock (a file
  // server's) cannot be judged that way and is taken as it is.
  int64_t age = age_ms(before);
  if (age >= 0 && age < settle_ms) return OfficeCopy::Moving;
  std::string part = part_path(to);
  if (!copy_to_part(from, part)) return OfficeCopy::Failed;
  OfficeEntry after = office_lookup(from);
  if (!after.found || office_entry_changed(before, after) || after.size != before.size) {
    std::error_code ec;
    fs::remove(part, ec);
    return OfficeCopy::Moving;
  }
  return rename_part(part, to) ? OfficeCopy::Copied : OfficeCopy::Failed;
}

std::string office_lock_path(const std::string& folder, const std::string& file_name) {
  std::string f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
  return f + kLockPrefix + file_name + "#";
}

OfficeFolderLook office_look(const std::string& folder, const std::string& file_name) {
  OfficeFolderLook look;
  std::string base = base_of(file_name) + ".";
  std::string lock_base = kLockPrefix + base;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder.empty() ? "." : folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() > lock_base.size() && name.rfind(lock_base, 0) == 0 && name.back() == '#') {
      std::string locked = name.substr(std::char_traits<char>::length(kLockPrefix), name.size() - 8);
      // The lock of one file of the document: its base name and one extension.
      if (locked.find('.', base.size()) == std::string::npos) look.locks.push_back(it->path().string());
      continue;
    }
    if (name == file_name || name.size() <= base.size() || name.rfind(base, 0) != 0) continue;
    if (name.find('.', base.size()) != std::string::npos) continue;  // "Offert.v2.odt" is another document
    std::error_code fec;
    if (it->is_regular_file(fec)) look.others.push_back(name);
  }
  std::sort(look.others.begin(), look.others.end());
  std::sort(look.locks.begin(), look.locks.end());
  return look;
}

}  // namespace office
