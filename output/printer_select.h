// Choosing a printer in the print dialog: when a device opens, and in the setup window.
#pragma once
#include <string>

namespace output {

struct PrintDevice;

// The print dialog at open of a printer set to be chosen before printing: true with the
// chosen printer in the device's printer copy (asked no more at later opens), false when
// cancelled.
bool printer_dialog_at_open(PrintDevice& d);

// printer_text is "device,driver,port". 1 with it replaced by the chosen printer, or 0 with
// it emptied (cancelled).
int vprn_chooseprinter(void* owner_window, std::string& printer_text);

}  // namespace output
