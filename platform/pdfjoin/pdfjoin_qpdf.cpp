// Joining PDF files through qpdf, the module's joiner: the second document's pages are copied
// after the first's.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/pdfjoin.h"
#include "platform/pdfjoin_backend.h"

namespace platform::qpdf {

// Appends one PDF's pages to another in memory, writes the result to a temporary file and renames
// that over the output. An exception from qpdf becomes a false return with its text in *error. The
// one static joiner holds no data, so calls share nothing through it.
class QpdfJoiner final : public PdfJoiner {
 public:
  bool join(const std::string& first, const std::string& second, const std::string& output,
            std::string* error) override;
};

bool QpdfJoiner::join(const std::string& first, const std::string& second, const std::string& output,
                      std::string* error) {
  // In the output's own folder, so that the rename stays within one file system; the process id
  // keeps two processes from sharing a name.
  std::string temporary = output + ".join-" + std::to_string(getpid());
  try {
    QPDF a, b;
    a.setSuppressWarnings(true);
    b.setSuppressWarnings(true);
    a.processFile(first.c_str());
    b.processFile(second.c_str());
    QPDFPageDocumentHelper pages(a);
    // The false means "not first", so each page goes to the end and the order is kept.
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(b).getAllPages()) pages.addPage(page, false);
    QPDFWriter w(a, temporary.c_str());
    w.setStaticID(false);
    w.write();
  } catch (const std::exception& e) {
    std::remove(temporary.c_str());
    if (error) *error = e.what();
    return false;
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::remove(temporary.c_str());
    if (error) *error = "cannot replace " + output;
    return false;
  }
  return true;
}

}  // namespace platform::qpdf

// The module's one object, for the process: it keeps nothing of a run.
extern "C" platform::PdfJoiner* bm_pdf_joiner() {
  static platform::qpdf::QpdfJoiner joiner;
  return &joiner;
}
