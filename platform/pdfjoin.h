// Joining PDF files: the pages of one document added after the pages of another, so that a
// PDF-file printer opened again keeps what it printed before.
#pragma once
#include <string>

namespace platform {

// Whether the joining backend is usable in this process.
bool pdfjoin_available();

// Writes the pages of first and then those of second to output (which may be first itself:
// the result is written beside it and renamed over it). False, with the reason in *error,
// when a file cannot be read as a PDF or the result cannot be written; output then stays
// as it was.
bool pdf_join(const std::string& first, const std::string& second, const std::string& output, std::string* error);

}  // namespace platform
