// The print dialog: the user picks a printer (and copies) before printing or in the setup.
#pragma once
#include <functional>
#include <string>

namespace platform {

struct PrinterChoice {
  std::string device;  // the queue's name
  std::string driver;  // make and model
  std::string port;    // the device URI
  int copies = 1;
  bool landscape = false;
};

// Shows the dialog preset to choice->device (empty: the default printer) and its
// orientation; setup_only shows the setup form (no copies). True with the choice filled
// in, false when cancelled. Without a display it is cancelled at once. The environment
// variable BM_PRINTDIALOG_ANSWER scripts it for runs of the real program: "cancel", or the
// name of the queue to choose (driver and port are then looked up at the spooler).
bool printdialog_run(PrinterChoice* choice, bool setup_only);

// Tests replace the user: the function answers as the dialog would. Empty restores.
using PrintDialogAnswerer = std::function<bool(PrinterChoice*, bool setup_only)>;
void printdialog_set_answerer(PrintDialogAnswerer answerer);

}  // namespace platform
