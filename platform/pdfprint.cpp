// The PDF component, reached through the CUPS module.
#include "platform/pdfprint.h"

#include "platform/cups_backend.h"
#include "platform/text_ascii.h"

namespace platform {
namespace {
const CupsBackend* cups() { return cups_backend(); }
}  // namespace

bool pdf_component_start() {
  auto* c = cups();
  return c && c->pdf_start();
}
int pdf_print(const std::string& file, const std::string& empty, const std::string& command) {
  auto* c = cups();
  return c ? c->print_pdf(file, empty, command) : kPdfRefused;
}
std::string pdf_default_printer() {
  auto* c = cups();
  return c ? c->pdf_default() : std::string();
}
int pdf_last_job_id() {
  auto* c = cups();
  return c ? c->pdf_last_job() : 0;
}
bool pdf_is_file_port(const std::string& port) {
  return port.size() >= 5 && port[0] == '/' && ascii_ends_nocase(port, ".pdf");
}

}  // namespace platform
