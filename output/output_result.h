// The results of the output side: one type for every step, its numbers the design's, as the
// program log and the exit status show them.
#pragma once

namespace output {

enum class OutputResult : int {
  kOk = 0,
  kRefused = 1,  // a file to copy cannot be opened; an XML element without a tag
  kNoDevice = 1101,
  kNoForm = 1105,       // the form, or a section's form file, cannot be had
  kNoSection = 1106,    // the section is not in the form
  kBadSlot = 1108,      // a section slot above 9
  kNoItems = 1110,      // the section has no items
  kNotOpen = 1111,      // the device is not open (also: the open failed)
  kWriteFailed = 1112,  // a byte stream or serial port took fewer bytes than written
  kTooFewRows = 1175,   // a "MAXLWR=" directive found too few rows left
  kPdfNoComponent = 2752,
  kPdfNoLock = 2753,
};

// The number of a result, for the callers that answer integers.
[[nodiscard]] constexpr int result_code(OutputResult r) { return static_cast<int>(r); }

}  // namespace output
