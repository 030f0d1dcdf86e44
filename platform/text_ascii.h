// Case-insensitive comparison of protocol words, host names, file names and port names:
// only A-Z and a-z fold, whatever the locale. Texts of the program itself (Windows-1252)
// compare with the helpers of app/text.h instead.
#pragma once
#include <string_view>

namespace platform {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

inline bool ascii_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

inline bool ascii_begins_nocase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && ascii_equal_nocase(text.substr(0, head.size()), head);
}

inline bool ascii_ends_nocase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && ascii_equal_nocase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace platform
