// Saving a table file whole: the save retry on the file's lock, then a temporary file in the
// same folder that is flushed to disk and renamed over the old one.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace store {

// Writes bytes as the file at path (a logical path). 0 written; 1 the file's lock could not be
// had (the reporter did not ask for another try, or retries are 0); 2 the new file could not be written (the old
// file is left as it was).
int save_file(std::string_view path, std::string_view bytes);
// The same, with the bytes made while the lock is held, so that what the file holds can be
// read again and merged first (produce may read the file; false gives 2 and writes nothing).
// saved runs after the new file took the path's name, while the lock is still held, so that
// what it reads of the file is this save's version.
int save_file_with(std::string_view path, const std::function<bool(std::string& bytes)>& produce,
                   const std::function<void()>& saved = {});

}  // namespace store
