// The sheet of a PDF-file printer from its paper, and which files keep their pages.
#include "output/paper_size.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

using namespace output;

namespace {

PaperSetting paper(const std::string& name, uint32_t flags, int cols, int rows, int orient = 0) {
  PaperSetting p;
  p.name = name;
  p.flags = flags;
  p.cols = cols;
  p.rows = rows;
  p.orient = orient;
  return p;
}

TEST(PaperSize, SheetFromMillimetresOrAStandardName) {
  struct Case {
    const char* name;
    PaperSetting paper;
    int width, length;
  } cases[] = {
      {"millimetre A4", paper("A4MM", kPaModeMillimetre, 210, 297), 2100, 2970},
      {"millimetre label", paper("LABEL100", kPaModeMillimetre, 100, 50), 1000, 500},
      // A landscape millimetre paper gives its sheet as fed: the turn makes COLS the width.
      {"millimetre landscape", paper("WIDE", kPaModeMillimetre, 297, 210, 1), 2100, 2970},
      {"Letter by name", paper("LETTER", 0, 80, 72), 2159, 2794},
      {"name in any case, more after it", paper("letterF", 0, 80, 72), 2159, 2794},
      {"A5", paper("A5", 0, 80, 72), 1480, 2100},
      {"Legal", paper("LEGAL", 0, 80, 72), 2159, 3556},
      {"A40 is no A4", paper("A40", 0, 80, 72), 0, 0},
      {"no known size", paper("PLAIN", 0, 80, 72), 0, 0},
      {"millimetre paper without a size takes its name", paper("A3MM", kPaModeMillimetre, 0, 0), 2970, 4200},
      {"absurd millimetres", paper("HUGE", kPaModeMillimetre, 100000, 50), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = -1, l = -1;
    paper_sheet_size(c.paper, &w, &l);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(l, c.length);
  }
}

TEST(PaperSize, AFileThisProcessPrintedIntoKeepsItsPages) {
  bmtest::ScopedContext ctx;
  // The first open of a file follows FILEMODE; every later one keeps the pages.
  EXPECT_FALSE(pdf_target_append("/tmp/paper_size_test/a.pdf", false));
  EXPECT_TRUE(pdf_target_append("/tmp/paper_size_test/a.pdf", false));
  EXPECT_TRUE(pdf_target_append("/tmp/paper_size_test/b.pdf", true));
  EXPECT_FALSE(pdf_target_append("/tmp/paper_size_test/c.pdf", false));
}

}  // namespace
