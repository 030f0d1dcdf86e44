// Saving a table file: exclusive lock with the save retry, temporary file, flush, rename.
#include "store/save_file.h"

#include "app/context.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "platform/files.h"
#include "platform/system.h"
#include "store/store_report.h"
#include "store/vfh.h"

using namespace core;

namespace store {

namespace {
// The lock our programs take on a table file while one of them writes it. A save renames a
// new file over the old one, so a lock won on a file that was replaced meanwhile is given up
// and taken again on the file the path names now.
int open_lock(const std::string& resolved) {
  for (int tries = 0; tries < 100; ++tries) {
    int fd = platform::file_open_unshared(resolved, platform::FileAccess::Read, platform::FileCreation::OpenAlways);
    if (fd < 0) return -1;
    if (platform::file_is_current(fd, resolved)) return fd;
    platform::file_close(fd);
  }
  return -1;
}

// Waits for the lock up to wait_ms, trying every few milliseconds: another instance holds it
// only for the moment of its own save.
int lock_within(const std::string& resolved, int wait_ms) {
  int waited = 0;
  for (;;) {
    int fd = open_lock(resolved);
    if (fd >= 0 || waited >= wait_ms) return fd;
    int step = waited < 50 ? 2 : 10;
    platform::wait_pumping(step);
    waited += step;
  }
}

// Opens the lock with the save retry; -1 when it failed or was cancelled.
int lock_with_retry(const std::string& resolved, std::string_view shown) {
  const int retries = app().table_save_retries;
  const int wait_ms = app().table_save_wait_ms;
  int failures = 0;
  for (;;) {
    int fd = retries > 0 ? lock_within(resolved, wait_ms) : open_lock(resolved);
    if (fd >= 0) return fd;
    if (retries <= 0) return -1;
    ++failures;
    if (failures <= retries) continue;
    if (!store_ask_retry_save(shown, failures, retries)) return -1;
  }
}

// A new file of its own (never one that exists or a link), readable by its owner only: a
// table may hold logins and passwords.
bool write_temp(const std::string& temp, std::string_view bytes) {
  int fd = platform::file_create_new(temp, 0600);
  if (fd < 0) return false;
  bool ok = platform::file_write(fd, bytes.data(), bytes.size()) && platform::file_sync(fd);
  platform::file_close(fd);
  return ok;
}
}  // namespace

int save_file(std::string_view path, std::string_view bytes) {
  return save_file_with(path, [&](std::string& out) {
    out.assign(bytes);
    return true;
  });
}

int save_file_with(std::string_view path, const std::function<bool(std::string& bytes)>& produce,
                   const std::function<void()>& saved) {
  std::string resolved = path_resolve(path, LogicalDir::kDirDAT);
  // Two descriptors (the lock and the new file) come out of the file layer's reserve.
  vfh_release();
  vfh_release();
  struct Restore {
    ~Restore() {
      vfh_reserve();
      vfh_reserve();
    }
  } restore;
  int lock = lock_with_retry(resolved, path);
  if (lock < 0) return 1;
  std::string temp = platform::file_temp_name(resolved);
  int rc = 0;
  std::string bytes;
  if (!produce(bytes)) {
    platform::file_close(lock);
    return 2;
  }
  if (!write_temp(temp, bytes) || !platform::file_rename(temp, resolved)) {
    platform::file_remove(temp);
    log_message("Could not write table file " + resolved);
    rc = 2;
  } else if (saved) {
    saved();
  }
  platform::file_close(lock);
  return rc;
}

}  // namespace store
