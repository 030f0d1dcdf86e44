// Raw files on POSIX: open(2), flock(2) (per open file, so two opens in one process exclude
// each other too), and the descriptor reserve.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/system.h"

namespace platform {

// Wraps POSIX descriptor and path calls so that a caller sees only a descriptor, a count, a flag
// or a failure value such as -1 or false. The openers that lock do so without waiting: when
// another open file holds the lock, the open fails at once. A lock belongs to the open file, not
// to its name, so it survives a rename and goes with the last descriptor. Replaced files are first
// written whole under a temporary name in the same folder, then renamed, so a reader finds the old
// or the new content.
int file_open_unshared(const std::string& path, FileAccess access, FileCreation creation) {
  if (path.empty()) return -1;
  // Without close-on-exec, a started program would inherit the descriptor, and the lock would
  // outlive file_close here.
  int flags = O_CLOEXEC;
  switch (access) {
    case FileAccess::Read:
      flags |= O_RDONLY;
      break;
    case FileAccess::Write:
      flags |= O_WRONLY;
      break;
    case FileAccess::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  // OpenAlways creates a missing file but keeps the contents of an existing one.
  if (creation == FileCreation::OpenAlways) flags |= O_CREAT;
  int fd = -1;
  if (creation == FileCreation::CreateAlways) {
    // Take the lock before truncating, so that a file another opener holds stays intact.
    fd = ::open(path.c_str(), flags | O_CREAT, 0644);
    if (fd < 0) return -1;
    // ftruncate needs a writable descriptor, so CreateAlways with Read access ends here with -1.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void file_close(int fd) {
  if (fd >= 0) ::close(fd);
}

// Reads until count bytes or the end of the file. An error after some data returns what was read:
// with 60 of 100 bytes done the answer is 60, and -1 means that nothing was read.
long file_read(int fd, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done ? long(done) : -1;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return long(done);
}

// The kernel may take fewer bytes than offered, so the loop goes on from data + done. On false,
// part of the data may already be in the file.
bool file_write(int fd, const void* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, static_cast<const char*>(data) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

int64_t file_size(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

bool file_seek_end(int fd) { return lseek(fd, 0, SEEK_END) >= 0; }
bool file_sync(int fd) { return fsync(fd) == 0; }
bool file_lock_exclusive(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }
void file_unlock(int fd) { flock(fd, LOCK_UN); }
int file_set_error_mode(int) { return 0; }

int fd_duplicate_stdin() {
  // The last argument is the lowest number allowed for the copy, not a flag.
  int fd = fcntl(0, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    // No standard input (started detached): hold /dev/null instead.
    fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  return fd;
}
void fd_close(int fd) {
  if (fd >= 0) ::close(fd);
}

bool file_remove(const std::string& path) { return !path.empty() && std::remove(path.c_str()) == 0; }
bool file_rename(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
bool file_access(const std::string& path, int mode) {
  // F_OK is zero, so a mode with neither bit tests only that the path exists.
  int m = F_OK;
  if (mode & kAccessWrite) m |= W_OK;
  if (mode & kAccessRead) m |= R_OK;
  return !path.empty() && ::access(path.c_str(), m) == 0;
}
// stat follows links, so a link and its target count as the same file. A missing path gives false,
// even against itself.
bool file_same(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
int64_t file_mtime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtime;
}

FileIdentity file_identity(const std::string& path) {
  FileIdentity id;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  id.size = uint64_t(st.st_size);
  // Widened to 64 bits before multiplying; 1.5 seconds becomes 1500000000. The change time also
  // moves when a program sets the modification time back.
  id.changed_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  id.modified_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

bool file_read_small(const std::string& path, size_t max_bytes, std::string& bytes) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A file of exactly max_bytes is accepted; folders and devices are refused.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= max_bytes;
  if (ok) {
    bytes.resize(size_t(st.st_size));
    long n = file_read(fd, bytes.data(), bytes.size());
    ok = n >= 0;
    // The file may have shrunk since fstat, so the string is cut to the bytes really read.
    bytes.resize(ok ? size_t(n) : 0);
  }
  ::close(fd);
  return ok;
}

int file_create_journal(const std::string& path) {
  // Made under a name of its own and locked first, then given its journal name.
  std::string temp = file_temp_name(path);
  int fd = ::open(temp.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // Since the lock moves with the open file, nobody can find this journal unlocked under its final
  // name. A holder of a journal replaced by the rename can tell through file_is_current.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    return -1;
  }
  return fd;
}

int file_open_journal(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  // The lock is still taken on this descriptor, but writes through it fail.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // a journal left read-only
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// pread keeps its own position, so the descriptor's offset stays put. A file of 70000 bytes
// arrives as 65536, then 4464, then 0 to end the loop. On false, bytes may hold a part.
bool file_read_all(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    bytes.append(buffer, size_t(n));
    at += n;
  }
}

bool file_truncate(int fd) { return ftruncate(fd, 0) == 0; }

bool file_is_current(int fd, const std::string& path) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool file_is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int file_create_new(const std::string& path, int mode) {
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  // The umask cuts the mode given to open: 0666 under umask 022 gives 0644. fchmod sets the full
  // mode.
  if (fd >= 0) fchmod(fd, mode_t(mode));
  return fd;
}

// "/a/b.txt" gives "/a/.b.txt.", the unique part and ".tmp". Staying in the same folder matters
// because rename cannot cross file systems.
std::string file_temp_name(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + file + "." + unique_name_part() + ".tmp";
}

namespace {
// Writes a temporary file beside path through fill, then renames it over path.
template <class Fill>
bool replace_with(const std::string& path, int mode, Fill fill) {
  std::string temp = file_temp_name(path);
  int fd = file_create_new(temp, mode);
  if (fd < 0) return false;
  bool ok = fill(fd);
  // Some file systems report a failed write only at close, so this must be known before the
  // rename.
  if (::close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}
}  // namespace

bool file_replace(const std::string& path, const void* data, size_t count, int mode) {
  return replace_with(path, mode, [&](int fd) { return file_write(fd, data, count); });
}

bool file_copy_to_new(const std::string& from, const std::string& to, int mode) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = file_create_new(to, mode);
  bool ok = out >= 0;
  char buffer[64 * 1024];
  while (ok) {
    long n = file_read(in, buffer, sizeof buffer);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = file_write(out, buffer, size_t(n));
  }
  ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  // Removes only a file made here; when the target already existed, out is -1 and that file stays
  // untouched.
  if (!ok && out >= 0) ::unlink(to.c_str());
  return ok;
}

bool file_copy_replace(const std::string& from, const std::string& to, int mode) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  bool ok = replace_with(to, mode, [&](int fd) {
    char buffer[64 * 1024];
    for (;;) {
      long n = file_read(in, buffer, sizeof buffer);
      if (n < 0) return false;
      if (n == 0) return true;
      if (!file_write(fd, buffer, size_t(n))) return false;
    }
  });
  ::close(in);
  return ok;
}

}  // namespace platform
