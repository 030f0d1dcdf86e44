// The file access layer: every file the program reads or writes goes through here.
// Paths are logical paths (a bare name lies in "DAT:"); a handle is a buffered stream or,
// with "h" in the mode, a raw handle that no other opener shares ("l" also records a lock).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace store {

struct FileHandle {
  std::FILE* stream = nullptr;
  std::string path;  // as the caller gave it, at most 255 characters
  std::string mode;  // as the caller gave it, at most 7 characters
  int descriptor = -1;
  long start_position = 0;
  int kind = 0;  // 0 stream, 1 system handle
  int handle = -1;
  long last_count = 0;
  long locked_length = 0;
  int end_flag = 0;
};

constexpr size_t kVfhSharedBuffer = 10000;
constexpr int kVfhReserve = 10;

int vfh_init();
FileHandle* vfh_open(std::string_view path, std::string_view mode);
void vfh_close(FileHandle* fh);

// A handle of vfh_open owned by its holder: closed by close() or when the holder goes. It
// stands for its FileHandle* in the vfh_ calls (nullptr when the open failed or once closed).
class VfhFile {
 public:
  VfhFile() = default;
  VfhFile(std::string_view path, std::string_view mode) : fh_(vfh_open(path, mode)) {}
  ~VfhFile() { close(); }
  VfhFile(VfhFile&& other) noexcept : fh_(std::exchange(other.fh_, nullptr)) {}
  VfhFile& operator=(VfhFile&& other) noexcept {
    if (this != &other) {
      close();
      fh_ = std::exchange(other.fh_, nullptr);
    }
    return *this;
  }
  VfhFile(const VfhFile&) = delete;
  VfhFile& operator=(const VfhFile&) = delete;

  operator FileHandle*() const { return fh_; }
  FileHandle* operator->() const { return fh_; }
  void close() {
    if (fh_) vfh_close(std::exchange(fh_, nullptr));
  }

 private:
  FileHandle* fh_ = nullptr;
};
int vfh_closeall();
// Reads up to count bytes into buffer (or a shared buffer of 10,000 bytes); nullptr on failure.
char* vfh_read(FileHandle* fh, size_t count, char* buffer = nullptr);
long vfh_lastcount(const FileHandle* fh);
// One line (at most 9,999 characters) without its line end; empty at the end of the file.
std::string vfh_gets(FileHandle* fh);
int vfh_write(FileHandle* fh, const void* data, size_t count);
int vfh_puts(FileHandle* fh, std::string_view text);
int vfh_eof(const FileHandle* fh);
long long vfh_size(FileHandle* fh);
// The whole file at path into bytes; false when it cannot be opened or read.
bool vfh_read_all(std::string_view path, std::string& bytes);
int vfh_delete(std::string_view path);
int vfh_exists(std::string_view path, int access_mode = 0);
int vfh_copy(std::string_view source, std::string_view destination);
void vfh_release();
void vfh_reserve();
// Descriptors now held in the reserve, and handles now open (for checks and tests).
int vfh_reserve_count();
int vfh_open_count();

// The eight printer character translation tables of the context.
int chartable_init();
int chartable_set(int table, int position, int value);
void chartable_free();

}  // namespace store
