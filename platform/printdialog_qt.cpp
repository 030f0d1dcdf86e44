// The print dialog on QPrintDialog, cancelled without a display; tests answer for the user.
#include <QPrintDialog>
#include <QPrinter>
#include <QString>
#include <cstdlib>

#include "platform/events.h"
#include "platform/printdialog.h"
#include "platform/spool.h"
#include "platform/text_utf8.h"

namespace platform {
namespace {

// Answers a print request from the first source that applies: an installed answerer, then the
// environment variable, then the Qt dialog if events are ready and there is a display. The
// caller's choice presets the dialog and receives the result, and it stays untouched when the
// script or the dialog cancels. A scripted or picked queue gets its driver and port from the
// spooler, while an answerer's result is returned without that lookup.
PrintDialogAnswerer g_answerer;

// Driver and port of a chosen queue come from the spooler's list.
void fill_from_spooler(PrinterChoice* choice) {
  for (const PrinterInfo& p : spool_printers())
    if (p.name == choice->device) {
      choice->driver = p.driver;
      choice->port = p.port;
      return;
    }
  // No queue matched, so the values of a previously chosen printer must not stay beside the new
  // name.
  choice->driver.clear();
  choice->port.clear();
}

}  // namespace

void printdialog_set_answerer(PrintDialogAnswerer answerer) { g_answerer = std::move(answerer); }

bool printdialog_run(PrinterChoice* choice, bool setup_only) {
  if (g_answerer) return g_answerer(choice, setup_only);
  if (const char* script = std::getenv("BM_PRINTDIALOG_ANSWER")) {
    std::string answer = script;
    if (answer.empty() || answer == "cancel") return false;
    choice->device = answer;
    fill_from_spooler(choice);
    return true;
  }
  if (!ev_ready() || ev_headless()) return false;

  QPrinter printer(QPrinter::HighResolution);
  // Names are CP1252 outside Qt, hence this conversion and its reverse after the dialog; an empty
  // name keeps QPrinter's default.
  if (!choice->device.empty()) printer.setPrinterName(QString::fromStdString(cp1252_to_utf8(choice->device)));
  printer.setPageOrientation(choice->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (choice->copies > 1) printer.setCopyCount(choice->copies);
  QPrintDialog dialog(&printer);
  if (setup_only) {
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  choice->device = utf8_to_cp1252(printer.printerName().toStdString());
  choice->copies = printer.copyCount();
  choice->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  fill_from_spooler(choice);
  return true;
}

}  // namespace platform
