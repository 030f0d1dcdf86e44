// Drawing surfaces: which kind a target gets; the surfaces themselves are the Qt module's.
#include "platform/events.h"
#include "platform/gdi.h"
#include "platform/gui_backend.h"
#include "platform/spool.h"
#include "platform/text_ascii.h"

namespace platform {

// Settles whether a target is a PDF file or a print queue, then lets the GUI backend build the
// surface; no backend gives null.
bool is_pdf_target(const std::string& printer) {
  // ".pdf" alone has four characters and counts as a queue name.
  return printer.size() > 4 && ascii_ends_nocase(printer, ".pdf");
}

std::unique_ptr<DeviceContext> make_printer_dc(const PrinterTarget& target) {
  std::string queue;
  if (!is_pdf_target(target.printer)) {
    queue = target.printer.empty() ? spool_default_printer() : target.printer;
    // Checked first, so an unknown queue fails before the GUI starts.
    if (queue.empty() || !spool_printer_exists(queue)) return nullptr;
  }
  Gui* gui = ev_start_gui();
  return gui ? gui->printer_dc(target, queue) : nullptr;
}

std::unique_ptr<DeviceContext> make_image_dc(const std::string& png_path, int width, int height, int dpi) {
  Gui* gui = ev_start_gui();
  return gui ? gui->image_dc(png_path, width, height, dpi) : nullptr;
}

}  // namespace platform
