// What the qpdf module (brindlemarch-pdfjoin.so) does: joining PDF files.
#pragma once
#include "platform/backend.h"
#include "platform/pdfjoin.h"

namespace platform {

struct PdfJoinBackend {
  unsigned size = sizeof(PdfJoinBackend);
  decltype(&pdf_join) join;
};

// The module's table, loaded at the first call; null when it cannot be loaded.
inline const PdfJoinBackend* pdfjoin_backend() {
  static const PdfJoinBackend* table = backend<PdfJoinBackend>("pdfjoin");
  return table;
}

}  // namespace platform
