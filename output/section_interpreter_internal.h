// What the section interpreter's files share: the state of one section run.
#pragma once
#include <array>

#include "output/section_interpreter.h"

namespace output {

constexpr int kConditionLevels = 20;
constexpr int kPositionRows = 10;

struct SectionRun {
  int base_row = 0;
  int left_offset = 0;
  bool line_feed = true;
  int level = 0;
  std::array<bool, kConditionLevels> active{};
  std::array<bool, kConditionLevels> taken{};
  // Metrics saved by "MSET=".
  bool metrics_saved = false;
  int saved_char_width = 0, saved_line_height = 0, saved_divisor = 1;
  OutputResult result = OutputResult::kOk;  // set by a directive that ends the run
  bool ended = false;
};

// Runs a directive item; may end the run (run.ended with run.result).
void sect_directive(PrintDevice& d, SectionRun& run, std::string_view text);
// A new page, then the page head after the top margin (slots 1 and 2).
void sect_head_after_margin(PrintDevice& d);

}  // namespace output
