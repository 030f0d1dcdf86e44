// The print dialog on QPrintDialog: the queue, copies and orientation the user chose.
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

#include "platform/gui/qt_gui.h"
#include "platform/printdialog.h"
#include "platform/text_utf8.h"

namespace platform::gui {

// Opens Qt's print dialog preset from the caller's choice and writes the user's queue, copies and
// orientation back into it. The choice is changed only when the dialog is accepted.
bool QtGui::print_dialog(PrinterChoice* choice, bool setup_only) {
  QPrinter printer(QPrinter::HighResolution);
  if (!choice->device.empty()) printer.setPrinterName(QString::fromStdString(cp1252_to_utf8(choice->device)));
  printer.setPageOrientation(choice->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (choice->copies > 1) printer.setCopyCount(choice->copies);
  QPrintDialog dialog(&printer);
  // A setup call chooses a printer without printing, so options about a particular print job are
  // switched off.
  if (setup_only) {
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  // The dialog stores its settings in the printer object, so they are read from there.
  choice->device = utf8_to_cp1252(printer.printerName().toStdString());
  choice->copies = printer.copyCount();
  choice->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  return true;
}

}  // namespace platform::gui
