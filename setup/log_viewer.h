// The "Logg" button: the program log in the text editor and the data folder in the file
// manager. The programs are watched until they end, so that none is left behind as a
// zombie while the window stays open, and the user hears of it when the log cannot be
// opened: no log yet, no program to start, or one that could not open it.
#pragma once

class QWidget;

namespace setup {

void setup_show_log(QWidget* owner);
// Whether programs the log viewer started are still being watched (tests wait for them).
bool setup_log_viewer_busy();

}  // namespace setup
