// Paper sizes of PDF-file printers and the files a program run has printed into.
#include "output/paper_size.h"

#include <set>
#include <string_view>

#include "app/context.h"
#include "app/text.h"

using namespace core;

namespace output {

namespace {

struct NamedSheet {
  std::string_view name;
  int width, length;  // tenths of a millimetre
};
// Longer names first, so that "A4" does not stand for "A4..." names of other sizes.
constexpr NamedSheet kSheets[] = {
    {"EXECUTIVE", 1842, 2667}, {"TABLOID", 2794, 4318}, {"LETTER", 2159, 2794},
    {"LEGAL", 2159, 3556},     {"A3", 2970, 4200},      {"A4", 2100, 2970},
    {"A5", 1480, 2100},        {"A6", 1050, 1480},      {"B5", 1760, 2500},
};

// The PDF files this program run has opened for printing.
struct PrintedFiles : ContextState {
  std::set<std::string> paths;
};

bool begins_with_nocase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (txt_upper_char(uint8_t(text[i])) != uint8_t(word[i])) return false;
  // "A40" is not an A4 paper; "A4MM" and "LETTERF" are.
  return text.size() == word.size() || !(text[word.size()] >= '0' && text[word.size()] <= '9');
}

}  // namespace

void paper_sheet_size(const PaperSetting& paper, int* width, int* length) {
  *width = *length = 0;
  if ((paper.flags & kPaModeMask) == kPaModeMillimetre && paper.cols > 0 && paper.rows > 0 && paper.cols <= 10000 &&
      paper.rows <= 10000) {
    *width = (paper.orient != 0 ? paper.rows : paper.cols) * 10;
    *length = (paper.orient != 0 ? paper.cols : paper.rows) * 10;
    return;
  }
  for (const NamedSheet& s : kSheets) {
    if (begins_with_nocase(paper.name, s.name)) {
      *width = s.width;
      *length = s.length;
      return;
    }
  }
}

bool pdf_target_append(const std::string& path, bool printer_appends) {
  bool again = !app().state<PrintedFiles>().paths.insert(path).second;
  return printer_appends || again;
}

}  // namespace output
