// What the qpdf module (brindlemarch-pdfjoin.so) does: joining PDF files (see platform/pdfjoin.h).
#pragma once
#include <string>

#include "platform/backend.h"

namespace platform {

struct PdfJoiner {
  static constexpr const char* kModule = "pdfjoin";
  static constexpr const char* kEntry = "bm_pdf_joiner";

  virtual bool join(const std::string& first, const std::string& second, const std::string& output,
                    std::string* error) = 0;

 protected:
  ~PdfJoiner() = default;  // the module keeps its object for the life of the process
};

}  // namespace platform
