// Shared set-up of the harnesses: one scratch folder per process for every logical
// directory, silent message boxes, and a fresh application context per input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bmfuzz {

// The scratch folder of this process (made on first use, removed at exit), ending in "/".
const std::string& scratch_dir();

// Releases the previous context and makes a fresh one whose logical directories all point
// at the scratch folder (or at dir); message boxes answer their default without a word.
void fresh_context(const std::string& dir = {});

// A file of the source tree (demo tables and other fixtures).
std::string read_source(const std::string& relative_path);

// Writes bytes to a file in the scratch folder and returns its full path.
std::string write_scratch(std::string_view name, const uint8_t* data, size_t size);
std::string write_scratch(std::string_view name, std::string_view bytes);

// Removes every file in the scratch folder (sub-folders included), keeping the folder.
void clear_scratch();

// Splits the input at the first byte `separator` (the selector part before it).
struct Split {
  std::string_view head;
  std::string_view tail;
};
Split split_at(const uint8_t* data, size_t size, char separator);

}  // namespace bmfuzz
