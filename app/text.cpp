// Bounded text routines and the accounted allocator.
#include "app/text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/msgbox.h"
#include "platform/system.h"

namespace core {

// Cuts, pads, searches, case-maps and formats byte texts, and hands out heap blocks with running
// totals. Padding, substring, tail and rest routines apply their bound through txt_copy, while
// appending and inserting check the room left in the target themselves. Comparisons without case
// go through txt_upper_char, so its mapping decides equality. A block from mem_alloc must go back
// through mem_realloc or mem_free, since both expect a size header in front of it.
std::string txt_copy(std::string_view source, size_t n) { return std::string(source.substr(0, n)); }

void txt_append(std::string& dest, size_t n, std::string_view source) {
  // Without this return n - dest.size() would wrap around, being unsigned. A dest already longer
  // than n is left as it is, not cut.
  if (dest.size() >= n) return;
  dest.append(source.substr(0, n - dest.size()));
}

void txt_append_count(std::string& dest, size_t n, std::string_view source, size_t count) {
  txt_append(dest, n, source.substr(0, count));
}

std::string txt_padded(std::string_view source, size_t length, size_t n) {
  // The result lives in a text of n characters: padding never goes past the bound.
  if (length > n) length = n;
  // With "abc", length 5 and n 4, length has become 4 and the result is "abc" plus one blank.
  std::string s = txt_copy(source, n);
  if (s.size() > length)
    s.resize(length);
  else
    s.append(length - s.size(), ' ');
  return s;
}

std::string txt_substr(std::string_view source, size_t position, size_t count, size_t n) {
  std::string s;
  if (position < source.size()) s = std::string(source.substr(position, count));
  if (s.size() < count) s.append(count - s.size(), ' ');
  // The bound comes after the padding: "abcd" from position 2, count 4, n 3 first gives "cd" and
  // two blanks, then "cd" and one blank.
  return txt_copy(s, n);
}

std::string txt_tail(std::string_view source, size_t count, size_t n) {
  if (count < source.size()) source.remove_prefix(source.size() - count);
  return txt_copy(source, n);
}

std::string txt_rest(std::string_view source, size_t position, size_t n) {
  if (position >= source.size()) return {};
  return txt_copy(source.substr(position), n);
}

long txt_find(std::string_view text, std::string_view pattern, size_t offset) {
  // An offset at the end finds nothing, even for an empty pattern, which find alone would report
  // there.
  if (offset >= text.size()) return -1;
  size_t p = text.find(pattern, offset);
  return p == std::string_view::npos ? -1 : long(p);
}

unsigned char txt_lower_char(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 16;  // Š Œ Ž
  if (c == 0x9F) return 0xFF;                              // Ÿ
  // 0xD7 is the multiplication sign, not a letter. The range stops before 0xDF, the sharp s, which
  // has no capital in this code page.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

unsigned char txt_upper_char(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 16;
  // Handled apart because the capital lies at 0x9F, not 32 below like its neighbours; the next
  // range leaves out 0xF7, the division sign.
  if (c == 0xFF) return 0x9F;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

void txt_lower(std::string& text) {
  for (char& c : text) c = char(txt_lower_char(uint8_t(c)));
}
void txt_upper(std::string& text) {
  for (char& c : text) c = char(txt_upper_char(uint8_t(c)));
}

bool txt_equal_nocase(std::string_view a, std::string_view b) {
  // Lengths can be compared first because the case mapping turns one byte into exactly one byte.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (txt_upper_char(uint8_t(a[i])) != txt_upper_char(uint8_t(b[i]))) return false;
  return true;
}

bool txt_begins_nocase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && txt_equal_nocase(text.substr(0, head.size()), head);
}

bool txt_contains_nocase(std::string_view text, std::string_view pattern) {
  std::string t(text), p(pattern);
  txt_upper(t);
  txt_upper(p);
  return t.find(p) != std::string::npos;
}

bool txt_insert(std::string& text, size_t n, size_t position, std::string_view inserted) {
  if (position > text.size() || text.size() + inserted.size() > n) return false;
  text.insert(position, inserted);
  return true;
}

void txt_delete(std::string& text, size_t position, size_t count) {
  if (position + count <= text.size()) text.erase(position, count);
}

std::string txt_trim_right(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && uint8_t(text[e - 1]) <= 32) --e;
  return std::string(text.substr(0, e));
}

std::string txt_trim_left(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && uint8_t(text[b]) <= 32) ++b;
  return std::string(text.substr(b));
}

std::string txt_concat(std::string_view first, std::string_view second) {
  std::string s(first);
  s.append(second);
  return s;
}

std::string txt_number(long value) { return std::to_string(value); }

void txt_folder_end(std::string& path) {
  if (path.empty() || path.size() >= 255) return;
  char last = path.back();
  if (last == '\\' || last == '/' || last == ':') return;
  path += '/';
}

std::string txt_today() {
  auto t = platform::local_time();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  return buf;
}

std::string txt_short_date() {
  auto t = platform::local_time();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.year % 100, t.month, t.day);
  return buf;
}

std::string txt_time() {
  auto t = platform::local_time();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string txt_time_plus(long seconds) { return std::to_string(platform::time_now() + seconds); }

long txt_to_long(std::string_view text) {
  // strtol needs a closing zero byte, which a string_view need not have, so at most 64 characters
  // are copied first.
  std::string s(text.substr(0, 64));
  return std::strtol(s.c_str(), nullptr, 10);
}

// Allocator: each block carries its size in front so that the accounting follows it.
namespace {
// The accounting follows the blocks, which may be freed after the context they were made
// in is released: it belongs to the process, as the heap does.
MemoryStats g_mem;
// The alignment makes the header 16 bytes long, so the address behind it stays 16-byte aligned
// whenever the heap block is.
struct alignas(16) BlockHeader {
  size_t size;
};

void alloc_failed() {
  platform::BoxRequest r;
  r.caption = "GetLastError";
  // calloc need not set errno, so a zero falls back to ENOMEM.
  r.text = std::strerror(errno ? errno : ENOMEM);
  r.icon = platform::BoxIcon::Information;
  platform::msgbox_show(r);
}
}  // namespace

void* mem_alloc(size_t size) {
  // Adding the header to such a size would wrap around and allocate far too little.
  if (size > SIZE_MAX - sizeof(BlockHeader)) {
    errno = ENOMEM;
    alloc_failed();
    return nullptr;
  }
  auto* h = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + size));
  if (!h) {
    alloc_failed();
    return nullptr;
  }
  h->size = size;
  ++g_mem.allocations;
  g_mem.bytes_in_use += long(size);
  if (g_mem.bytes_in_use > g_mem.peak_bytes) g_mem.peak_bytes = g_mem.bytes_in_use;
  return h + 1;
}

void* mem_realloc(void* block, size_t size) {
  if (!block) return mem_alloc(size);
  BlockHeader* old = static_cast<BlockHeader*>(block) - 1;
  size_t old_size = old->size;
  // On either failure the old block stays valid and counted, and the caller still has to free it.
  // No message box appears here, unlike in mem_alloc.
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto* h = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + size));
  if (!h) return nullptr;
  // realloc leaves the added bytes undefined; growing from 8 to 20 clears bytes 8 to 19.
  if (size > old_size) std::memset(reinterpret_cast<char*>(h + 1) + old_size, 0, size - old_size);
  h->size = size;
  // Each size is converted before subtracting, so shrinking from 100 to 40 adds -60. A resize does
  // not count as a new allocation.
  g_mem.bytes_in_use += long(size) - long(old_size);
  if (g_mem.bytes_in_use > g_mem.peak_bytes) g_mem.peak_bytes = g_mem.bytes_in_use;
  return h + 1;
}

void mem_free(void* block) {
  if (!block) return;
  BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
  ++g_mem.releases;
  g_mem.bytes_in_use -= long(h->size);
  std::free(h);
}

MemoryStats mem_stats() { return g_mem; }

}  // namespace core
