// Section runs on a character device: item placement, conditions, data items, directives,
// page breaks and the label grid, and the errors of a run.
#include "tests/output/section_support.h"

using namespace output;

namespace {

using secttest::item;

// Runs sections built by hand through sect_run and compares the characters written to a file, or
// the calls recorded by a drawing surface, with what is expected. The usual path is to add items
// with section, attach a file with on_file, run slot 8 with run_main and read the result with
// output. Reading detaches the device, so a loop has to call on_file again before its next run.
// Row, page and label position live in the device and carry over between runs, which the label
// tests rely on.
class SectionRun : public secttest::FormFixture {};

TEST_F(SectionRun, ConditionsSelectTheItems) {
  struct Case {
    const char* name;
    std::vector<FormItem> items;
    const char* out;
  };
  // Each letter has its own column, so the output shows which items ran and that skipped ones
  // leave their place blank: " b d" is b in column 1 and d in column 3.
  const Case cases[] = {
      {"IF false, EI true, EL: only the EI branch",
       {item("IF", 0, 0, "$cust.count = 9"), item("T", 0, 0, "a"), item("EI", 0, 0, "$cust.count = 3"),
        item("T", 0, 1, "b"), item("EL", 0, 0), item("T", 0, 2, "c"), item("IE", 0, 0), item("T", 0, 3, "d")},
       " b d\n"},
      {"IF true: EI and EL are skipped",
       {item("IF", 0, 0, "$cust.active"), item("T", 0, 0, "a"), item("EI", 0, 0, "$cust.count = 3"),
        item("T", 0, 1, "b"), item("EL", 0, 0), item("T", 0, 2, "c"), item("IE", 0, 0)},
       "a\n"},
      {"nested IF under a false parent never prints",
       {item("IF", 0, 0, "$cust.count = 9"), item("IF", 0, 0, "$cust.active"), item("T", 0, 0, "a"), item("EL", 0, 0),
        item("T", 0, 1, "b"), item("IE", 0, 0), item("IE", 0, 0), item("T", 0, 2, "c")},
       "  c\n"},
      {"nested IF under an EI passed over after a taken branch never prints",
       {item("IF", 0, 0, "$cust.active"), item("T", 0, 0, "a"), item("EI", 0, 0, "$cust.count = 3"),
        item("IF", 0, 0, "$cust.count = 3"), item("T", 0, 1, "b"), item("EL", 0, 0), item("T", 0, 2, "c"),
        item("IE", 0, 0), item("IE", 0, 0), item("T", 0, 3, "d")},
       "a  d\n"},
      {"EL after a false IF",
       {item("IF", 0, 0, "$cust.name = Bob"), item("T", 0, 0, "a"), item("EL", 0, 0), item("T", 0, 1, "b"),
        item("IE", 0, 0)},
       " b\n"},
      {"text without $ is true", {item("IF", 0, 0, "always"), item("T", 0, 0, "a"), item("IE", 0, 0)}, "a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sections are added to the form and found by name, so the MAIN of the previous case has to go
    // first.
    form_.sections.clear();
    section("MAIN", c.items);
    on_file();
    run_main();
    EXPECT_EQ(output(), c.out);
  }
}

TEST_F(SectionRun, ItemsAtRowsAndColumns) {
  device_.paper.lmarg = 2;
  device_.paper.rmarg = 5;
  // The Q item turns each character into the control code 64 below it: A gives 1, [ gives 27 and @
  // gives 0. The W item repeats its first character on both sides to fill the line between the
  // margins: 80 - 2 - 5 is 73 columns, 35 + 3 + 35.
  section("MAIN", {item("T", 0, 0, "ab"), item("T", 1, 3, "[$cust.name]!"), item("T", 1, -10, "R"),
                   item("D", 2, 0, "^FV", "cust.name"), item("J", 2, 8, "", "cust.count"), item("Q", 3, 0, "A[@"),
                   item("W", 4, 0, "-x-")});
  on_file(0, 80);
  run_main();
  // x -10 with COLS 80 and RMARG 5 is column 65 (the left margin does not apply).
  std::string want = "  ab\n     Anna!" + std::string(65 - 10, ' ') + "R\n  ANNA    3\n  \x01\x1b" +
                     std::string(1, '\0') + "\n  " + std::string(35, '-') + "-x-" + std::string(35, '-') + "\n";
  EXPECT_EQ(output(), want);
}

TEST_F(SectionRun, DirectivesMoveTheBaseRowAndEndRuns) {
  // The left margin is 1: texts start in column 1 unless NOLMARG is met.
  struct Case {
    const char* name;
    std::vector<FormItem> items;
    int rc;
    const char* out;
  };
  const Case cases[] = {
      // b belongs to row 1 + 1, already passed: it follows a on row 3.
      {"YPOS=3 then YPOS-=2",
       {item("x", 0, 0, "YPOS=3"), item("T", 0, 0, "a"), item("x", 0, 0, "YPOS-=2"), item("T", 1, 0, "b")},
       0,
       "\n\n\n ab\n"},
      {"NOLF", {item("T", 0, 0, "a"), item("x", 0, 0, "NOLF")}, 0, " a"},
      {"NOLMARG", {item("x", 0, 0, "NOLMARG"), item("T", 0, 0, "a")}, 0, "a\n"},
      {"MAXLWR with too few rows ends the run",
       {item("x", 0, 0, "MAXLWR=1"), item("T", 3, 0, "a")},
       kVprnTooFewRows,
       ""},
      {"MAXLWR with room", {item("x", 0, 0, "MAXLWR=20"), item("T", 0, 0, "a")}, 0, " a\n"},
      {"last item an A: no line end", {item("T", 0, 0, "a"), item("A", 0, 0, "3")}, 0, " a\n\n\n"},
      {"A counts from the bottom when negative",
       {item("A", 0, 0, "-2"), item("T", 0, 0, "z")},
       0,
       "\n\n\n\n\n\n\n z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_.sections.clear();
    section("MAIN", c.items);
    device_.paper.lmarg = 1;
    device_.paper.bmarg = 1;
    // The same device serves every case, so the position reached by the last one has to be
    // cleared.
    device_.row = device_.column = 0;
    device_.page_begun = 1;
    // Ten rows fix the result of the negative A item: 10 less the bottom margin 1 less 2 is row 7,
    // hence seven line ends before z.
    on_file(10);
    run_main(c.rc);
    EXPECT_EQ(output(), c.out);
  }
}

TEST_F(SectionRun, PositionStackHoldsTenRows) {
  std::vector<FormItem> items;
  for (int i = 0; i < 12; ++i) items.push_back(item("x", 0, 0, "YPOSPUSH"));
  section("MAIN", items);
  on_file(0);
  device_.page_begun = 1;
  run_main();
  // The last two of the twelve pushes are ignored without an error, and so are the last two pops
  // on the empty stack below.
  EXPECT_EQ(device_.position_depth, 10);
  for (int i = 0; i < 12; ++i) form_.sections[0]->items[size_t(i)].text = "YPOSPOP";
  run_main();
  EXPECT_EQ(device_.position_depth, 0);
}

TEST_F(SectionRun, BodySectionThatDoesNotFitBreaksThePage) {
  // Items at rows 0, 1 and 4: five section rows. 72 - 2 - 5 < 66 breaks at row 66, not 65.
  section("MAIN", {item("T", 0, 0, "a"), item("T", 1, 0, "b"), item("T", 4, 0, "c")});
  section("HEAD", {item("T", 0, 0, "H")});
  device_.paper.bmarg = 2;
  device_.paper.section_names[1] = "HEAD";
  for (int start : {65, 66}) {
    SCOPED_TRACE(start);
    on_file(72);
    device_.page_begun = 1;
    // The row is set directly instead of being reached by printing, so the file begins with the
    // output of this run.
    device_.row = start;
    device_.page_number = 1;
    run_main();
    std::string out = output();
    if (start == 65) {
      EXPECT_EQ(out.substr(0, 2), "a\n");
      EXPECT_EQ(device_.page_number, 1);
    } else {
      EXPECT_EQ(out.substr(0, 4), "\fH\na");
      EXPECT_EQ(device_.page_number, 2);
    }
  }
}

TEST_F(SectionRun, LabelGridAcrossAndDown) {
  // Three labels across, 10 columns apart, 4 rows high; the third end of label moves down.
  device_.paper.horznos = 3;
  device_.paper.horzcols = 10;
  device_.paper.vertnos = 2;
  device_.paper.vertrows = 4;
  section("MAIN", {item("T", 0, 0, "[$cust.count]")});
  on_file(0);
  struct Step {
    int label_column, label_row, row_after;
  };
  // Six labels fill a page. The first two ends only move across; the third returns to column 0 and
  // goes down one label, to row 4; the sixth returns both counters to 0 on a new page. A row_after
  // of 5 is a mark for that last step, where the device row is expected to be 0.
  const Step steps[] = {{1, 0, 0}, {2, 0, 0}, {0, 1, 4}, {1, 1, 4}, {2, 1, 4}, {0, 0, 5}};
  for (const Step& s : steps) {
    run_main();
    sect_endlabel(device_, 0);
    EXPECT_EQ(device_.label_column, s.label_column);
    EXPECT_EQ(device_.label_row, s.label_row);
    EXPECT_EQ(device_.row, s.row_after == 5 ? 0 : s.row_after);
  }
  std::string out = output();
  EXPECT_EQ(out.substr(0, 2), "3\n");
  EXPECT_NE(out.find("\f"), std::string::npos);
}

TEST_F(SectionRun, PageNumberIsOneOnEveryCopy) {
  section("MAIN", {item("S", 0, 0, "PAGE"), item("S", 0, 2, "NOSUCH")});
  on_file(0);
  for (int copy = 0; copy < 3; ++copy) {
    run_main();
    // No label grid is set here, so each end of label ends the page with a form feed, and PAGE
    // still prints 1 on the next copy.
    sect_endlabel(device_, 0);
  }
  // The unknown variable prints nothing, after the move to its column.
  EXPECT_EQ(output(), "1 \n\f1 \n\f1 \n\f");
}

TEST_F(SectionRun, ErrorsOfARun) {
  section("MAIN", {item("T", 0, 0, "a")});
  section("EMPTY", {});
  section("CALLER", {item("CF", 0, 0, "NOSUCH")});
  on_file(0);
  struct Case {
    int slot;
    const char* name;
    const char* file;
    int rc;
  };
  // A slot with an empty file name uses the form of the device, while "other" names one that
  // cannot be found. CALLER exists itself, but the error of its nested run becomes the result of
  // the outer one. Slot 6 shows that a section also runs from a slot other than 8.
  const Case cases[] = {
      {10, "MAIN", "", kVprnBadSlot},
      {8, "", "", kVprnNoForm},
      {8, "MAIN", "other", kVprnNoForm},
      {8, "GONE", "", kVprnNoSection},
      {8, "EMPTY", "", kVprnNoItems},
      {8, "CALLER", "", kVprnNoSection},
      {6, "MAIN", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + c.name);
    // Slot 10 is there to be refused by sect_run and must not be used as an index here.
    if (c.slot <= 9) {
      device_.paper.section_names[size_t(c.slot)] = c.name;
      device_.paper.section_forms[size_t(c.slot)] = c.file;
    }
    EXPECT_EQ(result_code(sect_run(device_, c.slot)), c.rc);
  }
  // The call-form item restores slot 7 after its nested run.
  EXPECT_EQ(device_.paper.section_names[7], "");
}

TEST_F(SectionRun, CallFormRunsTheNestedSection) {
  // SUB ends with NOLF, so c can follow b on the same line.
  section("MAIN", {item("T", 0, 0, "a"), item("CF", 0, 0, "SUB"), item("T", 0, 0, "c")});
  section("SUB", {item("T", 0, 0, "b"), item("x", 0, 0, "NOLF")});
  section("SELF", {item("T", 0, 0, "s"), item("CF", 0, 0, "SELF")});
  on_file(0);
  // The nested run borrows slot 7 for its section name, so a name already there has to be put back
  // afterwards.
  device_.paper.section_names[7] = "KEEP";
  run_main();
  EXPECT_EQ(output(), "abc\n");
  EXPECT_EQ(device_.paper.section_names[7], "KEEP");
  // A section that calls itself ends instead of running forever.
  on_file(0);
  device_.paper.section_names[8] = "SELF";
  // Reaching the nesting limit counts as a normal end with code 0. The size check bounds the
  // depth, as each level prints an s, without tying the test to the exact limit.
  EXPECT_EQ(result_code(sect_run(device_, 8)), 0);
  EXPECT_LT(output().size(), 100u);
}

// A label-end section that starts a new page ends the label again, which runs the label
// end again: the runs stop at the nesting limit instead of exhausting the stack.
TEST_F(SectionRun, LabelEndThatEndsTheLabelAgainStops) {
  section("MAIN", {item("T", 0, 0, "a"), item("x", 0, 0, "NEWPAGE")});
  section("FOOT", {item("T", 0, 0, "f"), item("x", 0, 0, "NEWPAGE")});
  on_file(0);
  device_.paper.section_names[3] = "FOOT";
  run_main();
  std::string out = output();
  // The a comes from MAIN, whose NEWPAGE ends the label, and the f from the first run of FOOT in
  // slot 3.
  EXPECT_EQ(out.substr(0, 2), "af");
  EXPECT_LT(out.size(), 200u);
}


// Rows at the end of the int range (a form may say anything): the rows and the section height
// computed from them stay in the range instead of overflowing, and endless paper gets at most
// 32767 line feeds before such a row instead of billions.
TEST_F(SectionRun, RowsAtTheEndOfTheRangeStayInIt) {
  section("MAIN", {item("T", 0, 0, "a"), item("T", INT_MAX, 2, "b"), item("T", INT_MAX, 0, "c")});
  on_file(0);
  device_.row = 2;
  run_main();
  std::string out = output();
  EXPECT_EQ(out.substr(0, 1), "a");
  EXPECT_NE(out.find('b'), std::string::npos);
  EXPECT_LT(out.size(), 40000u);
}
}  // namespace

namespace {

class SectionXml : public secttest::FormFixture {};

TEST_F(SectionXml, BodySectionsBecomeElements) {
  FormItem name = item("D", 0, 0, "", "cust.name");
  name.tag = "Name";
  FormItem page = item("S", 0, 10, "PAGE");
  page.tag = "Page";
  FormItem untagged = item("T", 1, 0, "no tag");
  section("MAIN", {name, page, untagged});
  on_file(0);
  device_.kind = DeviceKind::kKindXml;
  device_.page_begun = 1;
  run_main();
  // An item without a tag writes nothing on this kind.
  // The move to the untagged item's row is a line end.
  EXPECT_EQ(output(), "<MAIN>\n<Name>Anna</Name>\n<Page>1</Page>\n\n</MAIN>\n\n");
}

class SectionMetrics : public secttest::FormFixture {};

TEST_F(SectionMetrics, MillimetresUntilReset) {
  // The device owns the surface once it is attached, so the recorded lines are read while it is
  // still held.
  platform::RecordingDC& dc = on_surface();
  // 2480 x 3508 pixels on 210 x 297 mm: about 11.8 pixels per millimetre.
  dc.set_cap(platform::DeviceCap::HorzSize, 210);
  dc.set_cap(platform::DeviceCap::VertSize, 297);
  FormItem in_mm = item("t", 10, 10, "mm");
  in_mm.width = 20;
  in_mm.height = 5;
  FormItem in_cells = in_mm;
  in_cells.text = "cells";
  section("MAIN", {item("x", 0, 0, "MRESET"), item("x", 0, 0, "MSET=MM"), in_mm, item("x", 0, 0, "MRESET"), in_cells,
                   item("x", 0, 0, "NOLF")});
  device_.page_begun = 1;
  run_main();
  std::vector<std::string> drawn;
  for (const std::string& l : dc.lines())
    if (l.rfind("draw_text", 0) == 0) drawn.push_back(l);
  ASSERT_EQ(drawn.size(), 2u);
  // Both items have the same numbers and differ only in the unit. In millimetres the left edge is
  // 10 * 11.81 = 118 and the right edge (10 + 20) * 11.81 = 354. In cells of 20 x 40 pixels they
  // are 10 * 20 = 200 and 30 * 20 = 600, with the top at 10 * 40 = 400.
  EXPECT_EQ(drawn[0], "draw_text 118,118,354,177 0x0864 mm");
  EXPECT_EQ(drawn[1], "draw_text 200,400,600,600 0x0864 cells");
  // MRESET also has to leave the device itself with the cell size it had before the run.
  EXPECT_EQ(device_.divisor, 1);
  EXPECT_EQ(device_.char_width, 20);
}

}  // namespace
