// The print dialog: shown by the Qt module, cancelled without a display; tests answer for the user.
#include "platform/printdialog.h"

#include <cstdlib>

#include "platform/events.h"
#include "platform/gui_backend.h"
#include "platform/spool.h"

namespace platform {
namespace {

// Installed by a test around its calls; it stays through any release of the context.
PrintDialogAnswerer& answerer() {
  static auto* a = new PrintDialogAnswerer();
  return *a;
}

// Driver and port of a chosen queue come from the spooler's list.
void fill_from_spooler(PrinterChoice* choice) {
  for (const PrinterInfo& p : spool_printers())
    if (p.name == choice->device) {
      choice->driver = p.driver;
      choice->port = p.port;
      return;
    }
  choice->driver.clear();
  choice->port.clear();
}

}  // namespace

void printdialog_set_answerer(PrintDialogAnswerer a) { answerer() = std::move(a); }

bool printdialog_run(PrinterChoice* choice, bool setup_only) {
  if (answerer()) return answerer()(choice, setup_only);
  if (const char* script = std::getenv("BM_PRINTDIALOG_ANSWER")) {
    std::string answer = script;
    if (answer.empty() || answer == "cancel") return false;
    choice->device = answer;
    fill_from_spooler(choice);
    return true;
  }
  if (!ev_ready() || ev_headless()) return false;

  Gui* gui = ev_start_gui();
  if (!gui || !gui->print_dialog(choice, setup_only)) return false;
  fill_from_spooler(choice);
  return true;
}

}  // namespace platform
