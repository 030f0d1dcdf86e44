// File access layer: handle list and descriptor reserve in the context.
#include "store/vfh.h"

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>
#include <system_error>
#include <vector>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "platform/files.h"

using namespace core;

namespace store {

namespace {
// Opens, reads, writes and closes files as buffered streams or raw descriptors, and holds spare
// descriptors so that an open can still succeed when the process is near its limit. Each spare is
// a duplicate of standard input; an open gives one up first, and a failed open or a later close
// takes one back. Open handles sit in a list in the context's state, which owns them until
// close_one unlinks and deletes them. Reads without a caller's buffer return memory that later
// reads overwrite. vfh_copy borrows two spares and bypasses the handle list.
struct VfhState : ContextState {
  // A slot of 0 or more is held; a negative one has been given up and can be refilled.
  int pool[kVfhReserve];
  std::list<FileHandle*> handles;
  // Separate from handle_buffer, so a raw read leaves the result of a stream read alone. The next
  // stream read without a buffer overwrites it, whichever file that read is for.
  std::vector<char> stream_buffer = std::vector<char>(kVfhSharedBuffer);
  std::vector<char> handle_buffer = std::vector<char>(kVfhSharedBuffer);
  VfhState() {
    for (int& slot : pool) slot = platform::fd_duplicate_stdin();
  }
  // Handles go first, because close_one puts new duplicates into empty slots; closing the slots
  // afterwards catches those too.
  ~VfhState() override {
    while (!handles.empty()) close_one(handles.front());
    for (int& slot : pool) {
      platform::fd_close(slot);
      slot = -1;
    }
  }
  void close_one(FileHandle* fh);
};

VfhState& state() { return app().state<VfhState>(); }

void VfhState::close_one(FileHandle* fh) {
  if (fh->kind == 1) {
    // The lock has to go while the descriptor is still open.
    if (fh->mode.find('l') != std::string::npos) platform::file_unlock(fh->handle);
    platform::file_close(fh->handle);
  } else if (fh->stream) {
    std::fclose(fh->stream);
  }
  // take a descriptor back into the reserve
  for (int& slot : pool)
    if (slot < 0) {
      slot = platform::fd_duplicate_stdin();
      break;
    }
  // Unlinking is what ends the loops that close handles.front() until the list is empty.
  handles.remove(fh);
  delete fh;
}

bool has(std::string_view mode, std::string_view what) { return mode.find(what) != std::string_view::npos; }
}  // namespace

int vfh_init() {
  VfhState& s = state();
  for (int& slot : s.pool)
    if (slot < 0) slot = platform::fd_duplicate_stdin();
  return 0;
}

// Gives up at most one slot a call, so vfh_copy calls it twice for its two files. With the reserve
// already empty it does nothing.
void vfh_release() {
  for (int& slot : state().pool)
    if (slot >= 0) {
      platform::fd_close(slot);
      slot = -1;
      return;
    }
}

void vfh_reserve() {
  for (int& slot : state().pool)
    if (slot < 0) {
      slot = platform::fd_duplicate_stdin();
      return;
    }
}

int vfh_reserve_count() {
  int n = 0;
  for (int slot : state().pool) n += slot >= 0;
  return n;
}

int vfh_open_count() { return int(state().handles.size()); }

FileHandle* vfh_open(std::string_view path, std::string_view mode) {
  if (path.empty()) return nullptr;
  // The old mode must be put back on every way out below; a failure return also needs a
  // vfh_reserve to make up for the release on the next line.
  int old_mode = platform::file_set_error_mode(1);
  vfh_release();
  std::string resolved = path_resolve(path, LogicalDir::kDirDAT);
  // A name with a zero byte in it would be cut there and name another file (often the
  // folder itself); a folder is never a file to read or write.
  std::error_code ec;
  if (resolved.find('\0') != std::string::npos || std::filesystem::is_directory(resolved, ec)) {
    platform::file_set_error_mode(old_mode);
    vfh_reserve();
    return nullptr;
  }
  // Owned here until the open has succeeded, so the failure returns free it.
  auto fh = std::make_unique<FileHandle>();
  fh->path = txt_copy(path, 255);
  fh->mode = txt_copy(mode, 7);

  if (!has(mode, "h")) {
    // fopen needs a terminating zero byte, which a string_view does not promise.
    std::string m(mode);
    std::FILE* f = std::fopen(resolved.c_str(), m.c_str());
    platform::file_set_error_mode(old_mode);
    if (!f) {
      vfh_reserve();
      return nullptr;
    }
    fh->kind = 0;
    fh->stream = f;
    fh->descriptor = fileno(f);
    fh->start_position = std::ftell(f);
  } else {
    using platform::FileAccess;
    using platform::FileCreation;
    FileAccess access = FileAccess::Read;
    FileCreation creation = FileCreation::OpenExisting;
    bool to_end = false;
    // The plus forms are tested first because a search for "r" also finds "r+". Mode "a+h" fails
    // the first two tests and gives ReadWrite, OpenAlways and a seek to the end; "rh" drops
    // through to Read with OpenExisting. A mode that matches nothing keeps those same two
    // defaults.
    if (has(mode, "r+")) {
      access = FileAccess::ReadWrite;
    } else if (has(mode, "w+")) {
      access = FileAccess::ReadWrite;
      creation = FileCreation::CreateAlways;
    } else if (has(mode, "a+")) {
      access = FileAccess::ReadWrite;
      creation = FileCreation::OpenAlways;
      to_end = true;
    } else if (has(mode, "r")) {
      access = FileAccess::Read;
    } else if (has(mode, "w")) {
      access = FileAccess::Write;
      creation = FileCreation::CreateAlways;
    } else if (has(mode, "a")) {
      access = FileAccess::Write;
      creation = FileCreation::OpenAlways;
      to_end = true;
    }
    int fd = platform::file_open_unshared(resolved, access, creation);
    if (fd >= 0 && to_end) platform::file_seek_end(fd);
    platform::file_set_error_mode(old_mode);
    if (fd < 0) {
      vfh_reserve();
      return nullptr;
    }
    fh->kind = 1;
    fh->handle = fd;
    fh->descriptor = fd;
    // The open already holds the whole file exclusively; "l" records the locked length.
    if (has(mode, "l")) fh->locked_length = long(platform::file_size(fd));
  }
  // The list owns the object from here on. There is no vfh_reserve on success: the open file takes
  // the place of the spare, and close_one takes one back.
  FileHandle* raw = fh.release();
  state().handles.push_back(raw);
  return raw;
}

void vfh_close(FileHandle* fh) {
  if (!fh) return;
  VfhState& s = state();
  // The pointer is looked up before anything is read through it, so one that is not in the list is
  // ignored.
  if (std::find(s.handles.begin(), s.handles.end(), fh) == s.handles.end()) return;
  s.close_one(fh);
}

int vfh_closeall() {
  VfhState& s = state();
  while (!s.handles.empty()) s.close_one(s.handles.front());
  return 0;
}

char* vfh_read(FileHandle* fh, size_t count, char* buffer) {
  if (!fh) return nullptr;
  VfhState& s = state();
  if (fh->kind == 1) {
    char* dest = buffer ? buffer : s.handle_buffer.data();
    // Only the shared buffer limits the count: asking for 20000 bytes without a buffer gives at
    // most 10000. A caller's own buffer must have room for the full count, and for one byte even
    // when count is 0.
    if (!buffer) count = std::min(count, kVfhSharedBuffer);
    dest[0] = 0;
    long n = platform::file_read(fh->handle, dest, count);
    if (n < 0) {
      fh->last_count = 0;
      fh->end_flag = 1;
      return nullptr;
    }
    fh->last_count = n;
    // Reading a 100-byte file with count 100 does not set the flag; the next read gets 0 bytes and
    // does.
    if (size_t(n) < count) fh->end_flag = 1;
    return dest;
  }
  if (!fh->stream) return nullptr;
  char* dest = buffer ? buffer : s.stream_buffer.data();
  if (!buffer) count = std::min(count, kVfhSharedBuffer);
  dest[0] = 0;
  size_t n = std::fread(dest, 1, count, fh->stream);
  // A short count at the end of the file is a success, even with 0 bytes, and vfh_lastcount tells
  // how much came. A short count without end of file is a read error.
  if (n < count && !std::feof(fh->stream)) return nullptr;
  fh->last_count = long(n);
  return dest;
}

long vfh_lastcount(const FileHandle* fh) { return fh ? fh->last_count : 0; }

std::string vfh_gets(FileHandle* fh) {
  if (!fh || !fh->stream) return {};
  char buf[kVfhSharedBuffer];
  // A line too long for the buffer comes back in pieces over several calls. An empty line and the
  // end of the file both give an empty string, so callers need vfh_eof to tell them apart.
  if (!std::fgets(buf, sizeof buf, fh->stream)) return {};
  std::string line(buf);
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return line;
}

int vfh_write(FileHandle* fh, const void* data, size_t count) {
  if (!fh) return 0;
  if (fh->kind == 1) return platform::file_write(fh->handle, data, count) ? 1 : 0;
  if (!fh->stream) return 0;
  return std::fwrite(data, 1, count, fh->stream) == count ? 1 : 0;
}

int vfh_puts(FileHandle* fh, std::string_view text) {
  if (!fh || !fh->stream) return 0;
  if (std::fwrite(text.data(), 1, text.size(), fh->stream) != text.size()) return 0;
  return std::fputc('\n', fh->stream) == '\n' ? 1 : 0;
}

int vfh_eof(const FileHandle* fh) {
  if (!fh) return 1;
  if (fh->kind == 1) return fh->handle >= 0 ? fh->end_flag : 1;
  return fh->stream ? std::feof(fh->stream) : 1;
}

long long vfh_size(FileHandle* fh) {
  if (!fh) return -1;
  if (fh->kind == 1) return platform::file_size(fh->handle);
  if (!fh->stream) return -1;
  // The size is found by seeking to the end and back, so the caller's position is kept. A
  // successful fseek clears the end-of-file indicator, so vfh_eof can go back to 0 after this
  // call.
  long pos = std::ftell(fh->stream);
  std::fseek(fh->stream, 0, SEEK_END);
  long size = std::ftell(fh->stream);
  std::fseek(fh->stream, pos, SEEK_SET);
  return size;
}

int vfh_delete(std::string_view path) {
  return platform::file_remove(path_resolve(path, LogicalDir::kDirDAT)) ? 0 : -1;
}

// Answers 0 for yes and -1 for no, so the result must be compared with 0 and not used as a truth
// value.
int vfh_exists(std::string_view path, int access_mode) {
  return platform::file_access(txt_copy(path_resolve(path, LogicalDir::kDirDAT), 255), access_mode) ? 0 : -1;
}

bool vfh_read_all(std::string_view path, std::string& bytes) {
  FileHandle* fh = vfh_open(path, "rb");
  if (!fh) return false;
  long long size = vfh_size(fh);
  bool ok = size >= 0;
  if (ok) {
    bytes.resize(size_t(size));
    if (size > 0) ok = vfh_read(fh, size_t(size), bytes.data()) != nullptr;
    // Cuts the string to what was really read, in case the file shrank after vfh_size. An empty
    // file skips the read, and last_count is still its initial 0.
    if (ok) bytes.resize(size_t(vfh_lastcount(fh)));
  }
  vfh_close(fh);
  return ok;
}

int vfh_copy(std::string_view source, std::string_view destination) {
  std::string from = path_resolve(source, LogicalDir::kDirDAT);
  std::string to = path_resolve(destination, LogicalDir::kDirDAT);
  // Truncating the destination would empty a source that is the same file.
  if (platform::file_same(from, to)) return -1;
  vfh_release();
  vfh_release();
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) {
    vfh_reserve();
    vfh_reserve();
    return -1;
  }
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    vfh_reserve();
    vfh_reserve();
    return -1;
  }
  bool ok = true;
  char buf[512];
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, in);
    if (n == 0) break;
    if (std::fwrite(buf, 1, n, out) != n) {
      ok = false;
      break;
    }
  }
  std::fclose(in);
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here after every
  // fwrite succeeded.
  if (std::fclose(out) != 0) ok = false;
  vfh_reserve();
  vfh_reserve();
  return ok ? 0 : -1;
}

int chartable_init() {
  // The context fills the tables when it is made (identity, Swedish in 3 and 4).
  return 0;
}

int chartable_set(int table, int position, int value) {
  if (table < 0 || table > 7 || position < 0 || position > 255) return -1;
  // Only the low 8 bits are kept: a value of 300 is stored as 44.
  app().char_tables[table][position] = uint8_t(value);
  return 0;
}

void chartable_free() {}

}  // namespace store
