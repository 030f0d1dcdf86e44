// Templates the fuzzing harness once tripped over, merged against a small data table.
#include <gtest/gtest.h>

#include <string>

#include "engine/template.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tests/support/test_support.h"

using namespace store;
using namespace engine;

namespace {

constexpr const char* kData =
    "<vtable name=\"data\"><tabledesc name=\"d\" fieldcount=\"2\" labelsize=\"9\">"
    "<record><NAME>TEXT</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>TEXT</LABEL></record>"
    "<record><NAME>QTY</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>5</LEN><LABEL>QTY</LABEL></record>"
    "</tabledesc><tabledata name=\"data\" recordcount=\"2\">"
    "<record><TEXT>first</TEXT><QTY>3</QTY></record><record><TEXT>second</TEXT><QTY>12</QTY></record>"
    "</tabledata></vtable>";

TEST(FuzzRegression, TemplateReferences) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      // A table name with zero bytes once opened the data folder as a description file.
      {"table name with zero bytes", std::string("a[$\0\0ta.usedrecords]b", 21), "a0b"},
      // A plain reference takes the character after "$" whatever it is.
      {"plain reference with zero bytes", std::string("a$\0\0ta.QTY b", 12), std::string("a\0ta.QTY b", 10)},
      {"table name that is a folder", "a[$vtb...usedrecords]b", "ab"},
      {"known table", "[$data.usedrecords]", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::ScopedContext context;
    ASSERT_NE(tb_fromxml("data", kData), nullptr);
    std::string out;
    tpl_merge("data", "", c.text, out, 64000);
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
