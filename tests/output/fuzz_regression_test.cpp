// Form descriptions the fuzzing harness once tripped over, read again.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "output/form_description.h"
#include "tests/support/test_support.h"

using namespace output;

namespace {

// Item numbers at the end of the int range: the section's highest number stays in range
// (it once overflowed adding one).
TEST(FuzzRegression, ItemNumbersAtTheEndOfTheRange) {
  struct Case {
    const char* id;
    int number;
  } cases[] = {
      {"55555555555555", INT_MAX},
      {"2147483647", INT_MAX},
      {"2147483646", INT_MAX - 1},
      {"-99999999999", INT_MIN},
      {"7", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    bmtest::ScopedContext context;
    FormDescription form;
    std::string doc = std::string("<vformat><form name=\"S\" rows=\"2\" size=\"100\"><formitem><type>T</type><id>") +
                      c.id + "</id><y>0</y><x>1</x><label>x</label></formitem></form></vformat>";
    ASSERT_EQ(form_read(form, "big", doc), 0);
    ASSERT_EQ(form.sections.size(), 1u);
    ASSERT_EQ(form.sections[0]->items.size(), 1u);
    EXPECT_EQ(form.sections[0]->items[0].number, c.number);
    EXPECT_GE(form.sections[0]->highest_number, 0);
  }
}

}  // namespace
