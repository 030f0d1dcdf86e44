// Conversion between the program's Windows-1252 texts and UTF-8 at the display boundary.
#pragma once
#include <string>
#include <string_view>

namespace platform {
std::string cp1252_to_utf8(std::string_view text);
// Characters that Windows-1252 cannot hold become '?'.
std::string utf8_to_cp1252(std::string_view text);
}  // namespace platform
