// Inputs the fuzzing harnesses once tripped over, replayed through the same calls; under the
// sanitizer build they catch the return of the fault, in the plain build the results.
#include <gtest/gtest.h>

#include <string>

#include "store/codecs.h"
#include "store/description_file.h"
#include "store/table_object.h"
#include "store/table_xml.h"
#include "store/vfh.h"
#include "tests/support/test_support.h"

using namespace store;

namespace {

// Tables without fields have a record length of 0: every record copy is one of zero bytes.
TEST(FuzzRegression, TablesWithoutFields) {
  struct Case {
    const char* name;
    const char* text;
    bool builds;
    int used;
  } cases[] = {
      {"no fields, no data", "<vtable><tabledesc name=\"x\" fieldcount=\"0\" labelsize=\"0\"></tabledesc></vtable>",
       true, 0},
      {"no fields, two records",
       "<vtable><tabledesc name=\"x\" fieldcount=\"0\" labelsize=\"0\"></tabledesc>"
       "<tabledata name=\"x\" recordcount=\"2\"><record><A>1</A></record><record/></tabledata></vtable>",
       false, 0},
      {"no fields, one empty record",
       "<vtable><tabledesc name=\"x\" fieldcount=\"0\" labelsize=\"0\"></tabledesc>"
       "<tabledata name=\"x\" recordcount=\"1\"><record><A>1</A></record></tabledata></vtable>",
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::ScopedContext context;
    TableHandle t = tb_fromxml("data", c.text);
    ASSERT_EQ(t != nullptr, c.builds);
    if (!t) {
      EXPECT_EQ(tb_count(), 0);
      continue;
    }
    EXPECT_EQ(tb_object(t)->record_length, 0);
    EXPECT_EQ(tb_used(t), c.used);
    EXPECT_EQ(tb_clear(t), TbResult::kOk);
    if (c.used > 0) {
      EXPECT_EQ(tb_first(t), TbResult::kOk);
      EXPECT_EQ(tb_store(t), TbResult::kOk);
      EXPECT_EQ(tb_delete(t), TbResult::kOk);
    }
    EXPECT_EQ(tb_grow(t, 1), tb_object(t)->capacity);
    EXPECT_EQ(tb_append(t), TbResult::kOk);
    std::string path = context / "nofields.tab";
    EXPECT_EQ(tb_savexml(t, path), 0);
    EXPECT_EQ(tb_loadxml(t, 0, path), 0);
    tb_close(t);
  }
}

// A packed decimal field may declare far more decimals than it can hold: storing a value
// keeps the digits that fit and takes no time (it once built a text of a billion zeros).
TEST(FuzzRegression, DecimalFieldWithHugeDecimalCount) {
  struct Case {
    const char* len;
    const char* value;
    const char* expected;
  } cases[] = {
      {"9.999999999", "-12.5", ""},
      {"9.111111111111111111111", "3", ""},
      {"9.2", "-12.5", "-12.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    bmtest::ScopedContext context;
    std::string text = std::string("<vtable><tabledesc name=\"d\" fieldcount=\"1\" labelsize=\"2\">") +
                       "<record><NAME>A</NAME><IDNO>1</IDNO><TYPE>N</TYPE><LEN>" + c.len +
                       "</LEN><SPEC1>m</SPEC1><LABEL>A</LABEL></record></tabledesc>" +
                       "<tabledata name=\"d\" recordcount=\"1\"><record><A>" + c.value +
                       "</A></record></tabledata></vtable>";
    TableHandle t = tb_fromxml("data", text);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(tb_first(t), TbResult::kOk);
    std::string value = tb_get(t, 0);
    if (*c.expected) {
      EXPECT_EQ(value, c.expected);
    }
    EXPECT_LE(value.size(), 45u);
    tb_close(t);
  }
}

// A declared width times the declared record count may not claim more memory than a
// table may take (a fuzzed table once asked for 2.5 GB of records that no data filled).
TEST(FuzzRegression, WideRecordsTimesTheirCountAreBounded) {
  struct Case {
    const char* len;
    int records;
    bool made;
  } cases[] = {
      {"60000000", 40, false},  // 2.4 GB
      {"60000000", 4, true},    // 240 MB
      {"20", 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.len) + " x " + std::to_string(c.records));
    bmtest::ScopedContext context;
    std::string text = std::string("<vtable><tabledesc name=\"d\" fieldcount=\"1\" labelsize=\"2\">") +
                       "<record><NAME>A</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>" + c.len +
                       "</LEN><LABEL>A</LABEL></record></tabledesc><tabledata name=\"d\" recordcount=\"" +
                       std::to_string(c.records) + "\">";
    for (int i = 0; i < c.records; ++i) text += "<record><A>x</A></record>";
    text += "</tabledata></vtable>";
    TableHandle t = tb_fromxml("data", text);
    EXPECT_EQ(t != nullptr, c.made);
    if (t) tb_close(t);
  }
}

// Names that would reach a folder: one with a zero byte (cut there by the system) and the
// folder itself. Neither opens, for reading or writing; a plain file still does.
TEST(FuzzRegression, OpeningAFolderOrANameWithAZeroByte) {
  bmtest::ScopedContext context;
  bmtest::write_file(context / "x.t", ">NAME x\n");
  struct Case {
    std::string path;
    const char* mode;
    bool opens;
  } cases[] = {
      {context.dir(), "rb", false},
      {context.dir() + "/", "rb", false},
      {std::string("\0\0ta.t", 6), "rb", false},
      {std::string("x.t\0more", 8), "rb", false},
      {"DAT:", "rb", false},
      {context.dir(), "hr", false},
      {"x.t", "rb", true},
      {"x.t", "hr", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.mode);
    VfhFile fh(c.path, c.mode);
    EXPECT_EQ(fh != nullptr, c.opens);
  }
  EXPECT_EQ(tb_describe(std::string("\0\0ta", 4)), nullptr);
}

// An empty description file describes a table without fields.
TEST(FuzzRegression, EmptyDescriptionFile) {
  bmtest::ScopedContext context;
  std::string path = context / "empty.t";
  bmtest::write_file(path, "");
  TableHandle t = tb_create();
  ASSERT_TRUE(tb_readdesc(tb_object(t), path));
  EXPECT_EQ(tb_object(t)->record_length, 0);
  ASSERT_TRUE(tb_allocbuffers(t));
  EXPECT_EQ(tb_clear(t), TbResult::kOk);
  tb_close(t);
}

}  // namespace
