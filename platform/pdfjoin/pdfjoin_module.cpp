// The table of the qpdf module.
#include "platform/pdfjoin_backend.h"

namespace platform::qpdf {
bool join(const std::string& first, const std::string& second, const std::string& output, std::string* error);
}  // namespace platform::qpdf

extern "C" const void* bm_backend_pdfjoin() {
  static const platform::PdfJoinBackend table{sizeof(platform::PdfJoinBackend), platform::qpdf::join};
  return &table;
}
