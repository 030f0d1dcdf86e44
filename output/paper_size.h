// The sheet of a paper when no queue has one to offer (a printer writing a PDF file), and
// whether such a file keeps the pages printed into it before.
#pragma once
#include <string>

#include "output/settings.h"

namespace output {

// The paper's sheet in tenths of a millimetre, as it is fed (before a landscape turn): a
// millimetre paper is COLS x ROWS (ROWS x COLS when landscape, as the turn gives them
// back); otherwise a paper whose name begins with a standard size (A3 to A6, B5, LETTER,
// LEGAL, EXECUTIVE, TABLOID, in any case) has that size; else 0 x 0 (the default A4).
void paper_sheet_size(const PaperSetting& paper, int* width, int* length);

// Whether a PDF file opened now keeps its pages: when the printer appends (FILEMODE 1), and
// always when this program run printed into the file before (a reopened device, a second form),
// so that a job never loses pages it printed itself.
bool pdf_target_append(const std::string& path, bool printer_appends);

}  // namespace output
