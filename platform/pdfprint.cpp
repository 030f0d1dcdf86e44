// The PDF component, reached through the CUPS module.
#include "platform/pdfprint.h"

#include "platform/cups_backend.h"
#include "platform/text_ascii.h"

namespace platform {

bool pdf_component_start() {
  Spooler* s = backend<Spooler>();
  return s && s->pdf_component_start();
}
PdfPrintResult pdf_print(const std::string& file, const std::string& empty, const std::string& command) {
  Spooler* s = backend<Spooler>();
  // The module answers with the result's number.
  return s ? PdfPrintResult(s->pdf_print(file, empty, command)) : PdfPrintResult::kPdfRefused;
}
std::string pdf_default_printer() {
  Spooler* s = backend<Spooler>();
  return s ? s->pdf_default_printer() : std::string();
}
int pdf_last_job_id() {
  Spooler* s = backend<Spooler>();
  return s ? s->pdf_last_job_id() : 0;
}
bool pdf_is_file_port(const std::string& port) {
  return port.size() >= 5 && port[0] == '/' && ascii_ends_nocase(port, ".pdf");
}

}  // namespace platform
