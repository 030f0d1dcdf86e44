// Bounded texts: every limit of "n characters" in the program goes through these routines.
// Texts are bytes of the Windows-1252 code page; white space is any byte up to 32.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The first n characters of source (all of it when shorter).
std::string txt_copy(std::string_view source, size_t n);
// Appends as much of source as keeps dest at most n characters.
void txt_append(std::string& dest, size_t n, std::string_view source);
// Appends at most count characters of source, fewer when dest would exceed n.
void txt_append_count(std::string& dest, size_t n, std::string_view source, size_t count);
// source bounded by n, then padded with blanks to length characters or cut there.
std::string txt_padded(std::string_view source, size_t length, size_t n);
// count characters from position (0-based), padded with blanks when source is shorter.
std::string txt_substr(std::string_view source, size_t position, size_t count, size_t n);
// The last count characters.
std::string txt_tail(std::string_view source, size_t count, size_t n);
// From position to the end; empty when position lies outside.
std::string txt_rest(std::string_view source, size_t position, size_t n);
// Position of pattern at or after offset, or -1.
long txt_find(std::string_view text, std::string_view pattern, size_t offset);
// Comparisons that ignore case as the Windows-1252 code page has it (letters with accents
// included): the ones to use for texts of the program, its tables and its jobs.
bool txt_equal_nocase(std::string_view a, std::string_view b);
bool txt_begins_nocase(std::string_view text, std::string_view head);
bool txt_contains_nocase(std::string_view text, std::string_view pattern);
// Inserts at position when the result fits in n characters; false (unchanged) otherwise.
bool txt_insert(std::string& text, size_t n, size_t position, std::string_view inserted);
// Removes count characters at position when the text is long enough.
void txt_delete(std::string& text, size_t position, size_t count);
std::string txt_trim_right(std::string_view text);
std::string txt_trim_left(std::string_view text);
// Windows-1252 case mapping of one byte and of a text in place.
unsigned char txt_lower_char(unsigned char c);
unsigned char txt_upper_char(unsigned char c);
void txt_lower(std::string& text);
void txt_upper(std::string& text);
std::string txt_concat(std::string_view first, std::string_view second);
std::string txt_number(long value);
// Appends "/" when the path is not empty, shorter than 255 and ends in none of "\\", "/", ":".
void txt_folder_end(std::string& path);
// "YYYY-MM-DD", "YYMMDD", "HH.MM.SS" of the local time.
std::string txt_today();
std::string txt_short_date();
std::string txt_time();
// Seconds since 1970 now plus the given seconds, in decimal.
std::string txt_time_plus(long seconds);
// Decimal text to integer as the C library reads it (leading blanks, sign; no number is 0).
long txt_to_long(std::string_view text);

// Returned strings stand in for the scratch texts; nothing is left to free.
inline void txt_free_scratch() {}

// The zero-filling allocator with its accounting (blocks for fixed-length record bytes).
struct MemoryStats {
  long allocations = 0;
  long releases = 0;
  long bytes_in_use = 0;
  long peak_bytes = 0;
};
void* mem_alloc(size_t size);
void* mem_realloc(void* block, size_t size);
void mem_free(void* block);
MemoryStats mem_stats();

}  // namespace core
