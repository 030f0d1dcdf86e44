// Directive items: base row, left offset, line feed, position stack, row limits, millimetre
// metrics and the forced end of a label.
#include "app/text.h"
#include "output/form_render.h"
#include "output/section_interpreter_internal.h"

using namespace core;

namespace output {

namespace {

bool starts(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

int number_after(std::string_view text, size_t n) { return int(txt_to_long(txt_copy(text.substr(n), 31))); }

}  // namespace

void sect_directive(PrintDevice& d, SectionRun& run, std::string_view text) {
  if (text == "NOLMARG") {
    run.left_offset = 0;
  } else if (text == "NOLF") {
    run.line_feed = false;
  } else if (starts(text, "YPOSPUSH")) {
    // The stack holds ten rows; a push beyond them is refused.
    if (d.position_depth >= 0 && d.position_depth < kPositionRows) d.position_stack[size_t(d.position_depth++)] = d.row;
  } else if (starts(text, "YPOSPOP")) {
    if (d.position_depth > 0 && d.position_depth <= kPositionRows) d.row = d.position_stack[size_t(--d.position_depth)];
  } else if (starts(text, "YPOS-=")) {
    run.base_row -= number_after(text, 6);
  } else if (starts(text, "YPOS=")) {
    run.base_row = number_after(text, 5);
  } else if (starts(text, "MAXROW=")) {
    if (number_after(text, 7) < d.row + d.section_rows - 1) {
      sect_head_after_margin(d);
      run.base_row = d.row;
    }
  } else if (starts(text, "MAXLWR=")) {
    if (number_after(text, 7) < d.row + d.section_rows - 1) {
      run.ended = true;
      run.result = OutputResult::kTooFewRows;
    }
  } else if (starts(text, "MSET=")) {
    if (starts(text.substr(5), "MM") && d.traits().draws && d.dc()) {
      int wmm = d.dc()->device_caps(platform::DeviceCap::HorzSize);
      int hmm = d.dc()->device_caps(platform::DeviceCap::VertSize);
      if (wmm > 0 && hmm > 0) {
        run.metrics_saved = true;
        run.saved_char_width = d.char_width;
        run.saved_line_height = d.line_height;
        run.saved_divisor = d.divisor;
        d.divisor = 1000;
        d.char_width = fr_muldiv(d.horizontal_resolution, 1000, wmm);
        d.line_height = fr_muldiv(d.vertical_resolution, 1000, hmm);
      }
    }
  } else if (starts(text, "MRESET")) {
    // Without a "MSET=" in this run there is nothing to bring back.
    if (run.metrics_saved) {
      d.char_width = run.saved_char_width;
      d.line_height = run.saved_line_height;
      d.divisor = run.saved_divisor;
    }
  } else if (starts(text, "NEWPAGE")) {
    sect_endlabel(d, 1);
  }
}

}  // namespace output
