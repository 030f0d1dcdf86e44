// Raw files: opens that keep other openers away, exclusive locks, descriptor bookkeeping.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class FileAccess { Read, Write, ReadWrite };
enum class FileCreation { OpenExisting, CreateAlways, OpenAlways };

// Opens a file as a raw handle that no other opener of our programs may share: an
// exclusive advisory lock is taken at once (never waited for). Returns the descriptor,
// or -1 when the file cannot be opened or someone else holds it.
int file_open_unshared(const std::string& path, FileAccess access, FileCreation creation);
void file_close(int fd);
// Bytes read (0 at the end), or -1 on error.
long file_read(int fd, void* buffer, size_t count);
// Writes everything; false when not all bytes could be written.
bool file_write(int fd, const void* data, size_t count);
int64_t file_size(int fd);
bool file_seek_end(int fd);
bool file_sync(int fd);
// Exclusive lock of the whole file without waiting; false when another opener holds it.
bool file_lock_exclusive(int fd);
void file_unlock(int fd);

// The critical-error mode of other systems has no counterpart here: a no-op kept so that
// callers read as designed. Returns the previous mode.
int file_set_error_mode(int mode);

// Descriptor reserve: duplicates of standard input, given up before opens.
int fd_duplicate_stdin();
void fd_close(int fd);

bool file_remove(const std::string& path);
bool file_rename(const std::string& from, const std::string& to);
// access: 0 exists, 2 writable, 4 readable, 6 both
constexpr int kAccessExists = 0;
constexpr int kAccessWrite = 2;
constexpr int kAccessRead = 4;
bool file_access(const std::string& path, int mode);
// True when both paths name one existing file (the same device and inode).
bool file_same(const std::string& a, const std::string& b);
// Seconds since 1970 of the last change; -1 when missing.
int64_t file_mtime(const std::string& path);

// What tells one version of a file from the next: a save through a temporary file and a
// rename gives a new inode, a write in place a new size or change time.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t changed_ns = 0, modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity file_identity(const std::string& path);

// Reads a whole file of at most max_bytes; false when it is missing, unreadable or larger.
bool file_read_small(const std::string& path, size_t max_bytes, std::string& bytes);
// Makes a new journal at path for appending, for its owner only, already holding its exclusive
// lock when it appears under that name (so no other process ever finds it unlocked); -1 when it
// cannot be made. Each file_write to it lands whole at its end.
int file_create_journal(const std::string& path);
// Opens an existing journal (never through a link) and takes its exclusive lock without
// waiting; -1 when it is gone or another process holds it.
int file_open_journal(const std::string& path);
// Reads a whole open file from its start; false on a read error.
bool file_read_all(int fd, std::string& bytes);
// Empties an open file.
bool file_truncate(int fd);
// True when the open descriptor is the file the path names now (it was not replaced).
bool file_is_current(int fd, const std::string& path);
// True when the path itself is a symbolic link (it is not followed).
bool file_is_link(const std::string& path);
// Creates a new file that did not exist, never through a link, with the given mode (the
// umask does not widen it); the descriptor, or -1.
int file_create_new(const std::string& path, int mode = 0600);
// Writes bytes to a new temporary file in the folder of path and renames it over path: a
// link or file of that name is replaced, never written through. False when it failed (path
// is then as it was).
bool file_replace(const std::string& path, const void* data, size_t count, int mode = 0600);
// Copies a file into a new file at to (which must not exist yet, nor be a link); false when it
// failed (nothing is left at to then).
bool file_copy_to_new(const std::string& from, const std::string& to, int mode = 0600);
// Copies a file the same way (a temporary file beside the target, then a rename).
bool file_copy_replace(const std::string& from, const std::string& to, int mode = 0600);
// A name for a temporary file beside path that no other process or call can choose.
std::string file_temp_name(const std::string& path);

}  // namespace platform
