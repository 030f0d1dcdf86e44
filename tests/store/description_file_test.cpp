// The description file reader: header keywords, COMMENT, RECORD/RELATION/INDEX blocks,
// label trimming and the reports of damaged blocks and unknown keywords.
#include "store/description_file.h"

#include <gtest/gtest.h>

#include "store/table_object.h"
#include "tests/store/store_test_util.h"
#include "tests/support/test_support.h"

using namespace store;

using bmtest::write_file;

namespace {
// Writes small description files, reads them with tb_readdesc and checks the resulting table
// object together with the reports raised on the way. Each test passes its text to describe, which
// returns the table, the success flag and the collected reports. Damaged rows and unknown keywords
// show up as reports while the read still succeeds; a file that cannot be found makes it fail.
// Limits on fields, labels, relations, indexes and line length are tested by going just past them.
struct Described {
  TableHandle table = nullptr;
  bool ok = false;
  std::vector<std::string> reports;
};

Described describe(const bmtest::ScopedContext& ctx, const std::string& text, const char* alias = "") {
  write_file(ctx / "d.t", text);
  // The script must exist before the read, because its constructor installs the reporter and its
  // destructor removes it. The reports are therefore copied into the result before it goes out of
  // scope.
  storetest::ReportScript script;
  Described d;
  d.table = tb_create();
  d.ok = tb_readdesc(tb_object(d.table), "d.t", alias);
  d.reports = script.reports;
  return d;
}
}  // namespace

// The text mixes CRLF ends, a keyword indented by blanks and a tab, and a "$" line, none of which
// may raise a report or leak into a value.
TEST(DescriptionFile, HeaderKeywords) {
  bmtest::ScopedContext ctx;
  Described d = describe(ctx,
                         ">NEW anything\r\n"
                         "   \t>TYPE Xyz\r\n"
                         ">ID 42\r\n"
                         ">NAME printers\r\n"
                         ">ALIAS prn\r\n"
                         ">VERSION 1234567890123456789012345678901234\r\n"
                         ">DATE 2026-12-18\r\n"
                         ">BY someone with a long name\r\n"
                         "$ ignored\r\n"
                         ">TABLE\r\n>END\r\n");
  ASSERT_TRUE(d.ok);
  TableHandle t = d.table;
  // Just the first letter of the type word "Xyz" is kept.
  EXPECT_EQ(tb_object(t)->kind, 'X');
  EXPECT_EQ(tb_object(t)->id, 42);
  EXPECT_EQ(tb_object(t)->name, "printers");
  EXPECT_EQ(tb_object(t)->alias, "prn");
  // The 34 digits are cut to 30.
  EXPECT_EQ(tb_object(t)->version, "123456789012345678901234567890");
  EXPECT_EQ(tb_object(t)->date, "2026-12-18");
  // The author is cut to 21 characters, which ends the text in the middle of "name".
  EXPECT_EQ(tb_object(t)->author, "someone with a long n");
  EXPECT_EQ(tb_object(t)->description_path, "d.t");
  EXPECT_TRUE(d.reports.empty());

  // a caller's alias wins; without one the base name
  EXPECT_EQ(tb_object(describe(ctx, ">ALIAS prn\n", "mine").table)->alias, "mine");
  // Each call rewrites d.t, so neither the alias nor the name of an earlier text carries over;
  // both fall back to "d".
  EXPECT_EQ(tb_object(describe(ctx, ">ID 1\n").table)->alias, "d");
  EXPECT_EQ(tb_object(describe(ctx, ">ID 1\n").table)->name, "d");
  TableHandle missing = tb_create();
  EXPECT_FALSE(tb_readdesc(tb_object(missing), "nothere.t"));
}

// The row inside COMMENT looks like a field but must not become one. The "#" row and the control
// character row must not use up any of the five places either, or PK would no longer fit.
TEST(DescriptionFile, RecordBlockRows) {
  bmtest::ScopedContext ctx;
  Described d = describe(ctx,
                         ">COMMENT\n"
                         "ID 1 C 8 - - skipped\n"
                         "two\n"
                         "three\n"
                         ">RECORD rec FIELDS 5 LABELS 64\n"
                         "# a comment row\n"
                         "\x01 a control row\n"
                         "AMOUNT 7 N -8.2 - x   Amount due  \n"
                         "QUOTED 8 C 10 R x \"  inner  blanks \"  \n"
                         "HALF 9 C 4 - x \"just the start\n"
                         "SUB 10 C 3 - x \x1A"
                         "sub\x1A\n"
                         "PK 11 C 4 u x\n");
  ASSERT_TRUE(d.ok);
  TableHandle t = d.table;
  // Stops the test here on a wrong count, since the loop below dereferences the descriptor of each
  // of the five fields.
  ASSERT_EQ(tb_fieldcount(t), 5);
  struct Case {
    const char* name;
    int idno;
    int LEN, decimals;
    FieldFlag flags;
    const char* label;
  } cases[] = {
      {"AMOUNT", 7, 8, 2, FieldFlag::kFlagNegative, "Amount due"},
      {"QUOTED", 8, 10, 0, FieldFlag::kFlagRight, "  inner  blanks"},
      {"HALF", 9, 4, 0, FieldFlag::kNone, "just the start"},
      {"SUB", 10, 3, 0, FieldFlag::kNone, "sub"},
      {"PK", 11, 4, 0, FieldFlag::kNone, ""},
  };
  for (int i = 0; i < 5; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const FieldDescriptor* f = tb_field(t, i);
    EXPECT_EQ(f->NAME, c.name);
    EXPECT_EQ(f->IDNO, c.idno);
    // For AMOUNT, "-8.2" is split into width 8, two decimals and the negative flag.
    EXPECT_EQ(f->LEN, c.LEN);
    EXPECT_EQ(f->decimals, c.decimals);
    EXPECT_EQ(f->flags, c.flags);
    // Quotes protect leading and inner blanks, but blanks before the closing quote are dropped. A
    // missing closing quote is accepted, and the \x1A characters around "sub" are removed.
    EXPECT_EQ(f->label, c.label);
  }
  EXPECT_EQ(tb_object(t)->descriptions.front()->name, "rec");
  EXPECT_EQ(tb_object(t)->descriptions.front()->field_capacity, 5);
  // PK declares 4 characters but adds just 2 bytes because of its "u", so the record length is not
  // the sum of the LEN values.
  EXPECT_EQ(tb_object(t)->record_length, 8 + 10 + 4 + 3 + 2);
  EXPECT_TRUE(d.reports.empty());
}

// A block ends at the first row that does not fit, so two surplus rows still give one report. In
// the label case "ab" takes 3 of the 4 bytes with its terminator, "cd" no longer fits, and the row
// after it is dropped although it has no label.
TEST(DescriptionFile, ReportsAndLimits) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> reports;
    int fields;
  } cases[] = {
      {"row beyond capacity",
       ">RECORD r F 3 L 40\nA 1 C 1 - x A\nB 2 C 1 - x B\nC 3 C 1 - x C\nD 4 C 1 - x D\nE 5 C 1 - x E\n",
       {"scandata 99"},
       3},
      {"label store full", ">RECORD r F 5 L 4\nA 1 C 1 - x ab\nB 2 C 1 - x cd\nC 3 C 1 - x\n", {"scandata 99"}, 1},
      {"block ends, next keyword read",
       ">RECORD r F 1 L 9\nA 1 C 1 - x A\nB 2 C 1 - x B\n>NOSUCH text here\n",
       {"scandata 99", "keyword text here"},
       1},
      {"unknown index field",
       ">RECORD r F 2 L 9\nA 1 C 4 - x A\nB 2 C 6 - x B\n>INDEX byb\nB A 0 9 Y\nZZ A 1 0 n\n",
       {"scandata 88"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::ScopedContext ctx;
    Described d = describe(ctx, c.text);
    // Reading succeeds in spite of the reports, and the fields accepted before the damage remain.
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(tb_fieldcount(d.table), c.fields);
    EXPECT_EQ(d.reports, c.reports);
  }
}

TEST(DescriptionFile, IndexAndRelationBlocks) {
  bmtest::ScopedContext ctx;
  std::string text = ">RECORD r F 2 L 9\nA 1 C 4 - x A\nB 2 C 6 - x B\n";
  text += ">RELATION rel 2\nB  other.t  by key \nZZ x\nA third\n";
  text += ">INDEX first\nB D 0 9 Y\nA A 2 1 no\n";
  // Adds i2 to i13, which makes 13 definitions together with "first".
  for (int i = 2; i <= 13; ++i) text += ">INDEX i" + std::to_string(i) + "\nA A 0 0 y\n";
  Described d = describe(ctx, text);
  ASSERT_TRUE(d.ok);
  TableHandle t = d.table;
  ASSERT_EQ(tb_object(t)->relations.size(), 2u);  // the third row finds the list full
  EXPECT_EQ(tb_object(t)->relations[0].field_index, 1);
  // The text is trimmed at both ends, while the two blanks inside it stay.
  EXPECT_EQ(tb_object(t)->relations[0].text, "other.t  by key");
  // A relation on an unknown field is kept with index -1 and still takes one of the two places.
  EXPECT_EQ(tb_object(t)->relations[1].field_index, -1);
  ASSERT_EQ(tb_object(t)->indexes.size(), 12u);  // the 13th definition is refused
  const IndexDefinition& first = tb_object(t)->indexes[0];
  EXPECT_EQ(first.name, "first");
  ASSERT_EQ(first.parts.size(), 2u);
  EXPECT_EQ(first.parts[0].order, 'D');
  EXPECT_EQ(first.parts[0].length, 6);  // 0 becomes the width
  EXPECT_EQ(first.parts[0].start, 4);   // 9 is beyond the width: offset + 0
  EXPECT_TRUE(first.parts[0].flag);
  EXPECT_EQ(first.parts[1].length, 2);
  // Field A begins at offset 0 and the given start 1 lies within its width of 4, so it is simply
  // added: 0 + 1.
  EXPECT_EQ(first.parts[1].start, 1);
  EXPECT_FALSE(first.parts[1].flag);
  EXPECT_EQ(tb_object(t)->indexes[11].name, "i12");
}

TEST(DescriptionFile, LongLinesContinue) {
  bmtest::ScopedContext ctx;
  // 99 characters make a line; the rest is read as the next line (here a keyword line).
  std::string text = ">VERSION " + std::string(90, 'v') + ">ID 77\n";
  Described d = describe(ctx, text);
  EXPECT_EQ(tb_object(d.table)->id, 77);
  EXPECT_EQ(tb_object(d.table)->version, std::string(30, 'v'));
}
