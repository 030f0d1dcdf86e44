// Joining PDF files, reached through the qpdf module.
#include "platform/pdfjoin.h"

#include "platform/pdfjoin_backend.h"

namespace platform {

bool pdfjoin_available() { return backend<PdfJoiner>() != nullptr; }

bool pdf_join(const std::string& first, const std::string& second, const std::string& output, std::string* error) {
  PdfJoiner* b = backend<PdfJoiner>();
  if (!b) {
    if (error) *error = "no PDF joining backend (brindlemarch-pdfjoin.so)";
    return false;
  }
  return b->join(first, second, output, error);
}

}  // namespace platform
