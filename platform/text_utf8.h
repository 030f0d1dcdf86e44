// The program's texts (Windows-1252 bytes) at the boundary with the system, where file names,
// program arguments and everything shown on screen are UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace platform {
std::string cp1252_to_utf8(std::string_view text);
// Characters that Windows-1252 cannot hold become '?'; bytes that start no UTF-8 sequence
// are kept as they are (text that never was UTF-8).
std::string utf8_to_cp1252(std::string_view text);

// A text of the program as the system takes it: a file or folder name formed from a job's
// text or a table value, an argument or value handed to another program. Paths that came
// from the system (the command line, the environment, a folder listing, a dialog) are
// bytes as the system gave them and never pass through here.
std::string text_to_system(std::string_view text);

// A text to show (a box, a dialog, a line on the terminal) that may hold both: the program's
// Windows-1252 words and paths as the system gave them. A well-formed UTF-8 sequence of
// two or more bytes is taken as it stands, every other byte as Windows-1252.
std::string display_text(std::string_view text);
}  // namespace platform
