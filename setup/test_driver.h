// A line-by-line driver of the setup window for end-to-end runs of the real program.
#pragma once

namespace setup {

// When the environment variable BM_TEST_DRIVER is "stdin", reads commands from standard input
// and performs them on the open modal dialog (else on the main window), one at a time:
//   click ID | type ID TEXT | clear ID | select ID INDEX | check ID 0|1
//   key NAME (Return, Escape, Tab, Down, Up: to the focused control)
//   shot NAME (the window as drawn now into BM_SCREENSHOT_DIR/NAME.png)
// Nothing is read otherwise.
void setup_start_test_driver();
// With BM_TEST_EVENTS set, writes "window shown: TITLE" (UTF-8) on standard error.
void setup_event_shown(const char* title);

}  // namespace setup
