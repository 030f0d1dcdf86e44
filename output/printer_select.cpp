// The print dialog at open and the printer choice of the setup window.
#include "output/printer_select.h"

#include "app/text.h"
#include "output/print_device.h"
#include "platform/printdialog.h"

using namespace core;

namespace output {

bool printer_dialog_at_open(PrintDevice& d) {
  platform::PrinterChoice choice;
  choice.device = d.printer.device;
  choice.landscape = d.paper.orient != 0;
  if (!platform::printdialog_run(&choice, false)) return false;
  d.printer.device = txt_copy(choice.device, kPrinterTripleLen);
  d.printer.driver = txt_copy(choice.driver, kPrinterTripleLen);
  d.printer.port = txt_copy(choice.port, kPrinterTripleLen);
  // The document settings the user changed in the dialog hold for this device.
  d.copies = choice.copies > 0 ? choice.copies : 1;
  d.paper.orient = choice.landscape ? 1 : 0;
  // A later open of the same device prints there without asking again.
  d.printer.flags &= ~(kPrDefaultPrinter | kPrDialogPrinter);
  d.chosen_in_dialog = true;
  return true;
}

int vprn_chooseprinter(void* /*owner_window*/, std::string& printer_text) {
  platform::PrinterChoice choice;
  // "device,driver,port": with fewer than two commas there is no preset.
  size_t first = printer_text.find(',');
  size_t second = first == std::string::npos ? std::string::npos : printer_text.find(',', first + 1);
  if (second != std::string::npos) {
    size_t third = printer_text.find(',', second + 1);
    choice.device = printer_text.substr(0, first);
    choice.driver = printer_text.substr(first + 1, second - first - 1);
    choice.port = printer_text.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
  }
  if (!platform::printdialog_run(&choice, true)) {
    printer_text.clear();
    return 0;
  }
  printer_text = choice.device + "," + choice.driver + "," + choice.port;
  return 1;
}

}  // namespace output
