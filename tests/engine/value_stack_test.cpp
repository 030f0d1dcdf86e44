// Value stack: number cut, text forms, every string operation, body accounting, and the
// crash report of a stack error written by a child process.
#include "engine/value_stack.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "app/context.h"
#include "platform/msgbox.h"
#include "tests/support/test_support.h"

using namespace engine;

namespace {

// Drives the value stack through pushes, operations and pops, and checks both the resulting values
// and the counters for rows and body bytes. Most tests use the fixture's stack of 20 rows and
// 10000 body bytes, and end by checking that only the bottom block with its reserve is left. A
// stack error ends its process, so the error tests provoke it in a forked child and the parent
// then reads the dump file from the child's directory.
class ValueStackTest : public ::testing::Test {
 protected:
  void SetUp() override { s = vs_create(20, 10000); }
  // Releases whatever s points to at the end, so a test that swaps the stack must release the old
  // one itself.
  void TearDown() override { vs_release(s); }
  // With -1 decimals the text has no trailing zeros, as in 12.5; a count of zero or more gives
  // exactly that many decimals.
  std::string pop_text(int decimals = -1) {
    std::string out;
    vs_pop_text(s, out, decimals);
    return out;
  }
  ValueStack* s = nullptr;
};

TEST_F(ValueStackTest, NewStackHoldsOneBlockAtTheBottom) {
  EXPECT_EQ(s->rows_used, 1);
  EXPECT_EQ(s->rows[0].type, VsType::kVsBlock);
  EXPECT_EQ(s->body_used, kVsBlockReserve + 1);
  EXPECT_EQ(vs_top_length(s), 0);
  EXPECT_EQ(vs_top_text(s), nullptr);

  ValueStack* d = vs_create(0, 0);
  EXPECT_EQ(d->rows_max, kVsDefaultRows);
  EXPECT_EQ(d->body_max, kVsDefaultBody);
  vs_release(d);
}

TEST_F(ValueStackTest, NumbersAreCutToFiveDecimalsAndPoppedAsText) {
  struct Case {
    double pushed;
    int decimals;
    const char* text;
  } cases[] = {
      {1.23456789, -1, "1.23456"}, {0.5, 2, "0.50"},       {12.5, -1, "12.5"},  {7.0, -1, "7"},
      {-2.5, -1, "-2.5"},          {9.999999, 2, "10.00"}, {1234.0, 0, "1234"}, {0.1 + 0.2, -1, "0.3"},
      {-1.239999, 3, "-1.240"},    {100, -1, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    vs_push_number(s, c.pushed);
    EXPECT_EQ(pop_text(c.decimals), c.text);
  }
  EXPECT_EQ(s->rows_used, 1);
}

TEST(ValueStackText, NumbersReadLikeTheCLibraryFixedFormat) {
  // The values include a negative zero, whose sign is kept, and 1.005 and 2.675, which are stored
  // slightly below the decimal tie and so round down to 1.00 and 2.67.
  const double values[] = {0, -0.0, 0.5, 1.005, 2.675, 12.5, -3.14159, 1e15 + 0.3, 123456789.987654321, 1e-7, 1e300};
  for (double x : values) {
    for (int d = 0; d <= 12; ++d) {
      // The longest text is 1e300 with 12 decimals: 301 digits, the point, 12 decimals and the
      // zero byte make 315 bytes.
      char expected[400];
      std::snprintf(expected, sizeof expected, "%.*f", d, x);
      std::string got;
      vs_double_text(x, d, got);
      EXPECT_EQ(got, expected) << x << " with " << d;
    }
  }
  std::string got;
  vs_double_text(-2.5, -1, got);
  EXPECT_EQ(got, "-2.5");
  vs_double_text(1e-7, -1, got);
  EXPECT_EQ(got, "0");
}

// Text is read up to the first character that does not fit a decimal number, so "  -12.5e1xyz"
// gives -125. The words inf and 0x10 must give 0, where the C library's strtod would give infinity
// and 16.
TEST_F(ValueStackTest, PopNumberReadsEveryType) {
  struct Case {
    std::function<void()> push;
    double expected;
  } cases[] = {
      {[&] { vs_push_text(s, "  -12.5e1xyz"); }, -125},
      {[&] { vs_push_text(s, "abc"); }, 0},
      {[&] { vs_push_text(s, "+.5"); }, 0.5},
      {[&] { vs_push_text(s, "inf"); }, 0},
      {[&] { vs_push_text(s, "0x10"); }, 0},
      {[&] { vs_push_long(s, -7); }, -7},
      {[&] { vs_push_bool(s, true); }, 1},
      {[&] { vs_push_number(s, 3.25); }, 3.25},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    c.push();
    EXPECT_DOUBLE_EQ(vs_pop_number(s), c.expected);
  }
  // Popping the bottom block is allowed and leaves both counters at zero. One more pop would be a
  // stack error and end the process.
  EXPECT_DOUBLE_EQ(vs_pop_number(s), 0);  // the bottom block
  EXPECT_EQ(s->rows_used, 0);
  EXPECT_EQ(s->body_used, 0);
}

TEST_F(ValueStackTest, PopTextHonoursTheCallersMaximum) {
  bmtest::ScopedContext ctx;
  vs_push_text(s, "abcdef");
  std::string out;
  // The maximum includes the zero byte, so 4 leaves room for "abc".
  vs_pop_text(s, out, -1, 4);  // four bytes with the zero byte
  EXPECT_EQ(out, "abc");
  vs_push_bool(s, false);
  EXPECT_EQ(vs_pop_text(s, -1), "0");
  std::string big(25000, 'x');
  // The text of 25000 bytes is larger than the fixture's body of 10000, so a bigger stack takes
  // its place; the fixture releases the new one.
  vs_release(s);
  s = vs_create(5, 30000);
  vs_push_text(s, big);
  EXPECT_EQ(vs_pop_text(s, -1), big);
}

// Applies op to the top string made from input and returns the new top.
struct StringCase {
  const char* name;
  const char* input;
  std::function<void(ValueStack*)> op;
  // Null marks the case whose result is too long to write out: an a followed by 599 dashes, which
  // the loop builds itself.
  const char* expected;
};

TEST_F(ValueStackTest, StringOperations) {
  // Positions count from 1, so substring 2, 3 of abcdef is bcd, and missing characters are filled
  // with spaces. Right alignment drops trailing spaces before it fills: "42  " becomes 000042. A
  // mask stops when the value is used up, so 12 gets no dash, and surplus characters are dropped.
  // With thousands, 1,234,567.89 needs exactly its width of 12; at width 8 the separators are left
  // out, yet the number is not shortened.
  const StringCase cases[] = {
      {"set length longer", "ab", [](ValueStack* v) { vs_set_length(v, 5, '*'); }, "ab***"},
      {"set length shorter", "abcdef", [](ValueStack* v) { vs_set_length(v, 3, '*'); }, "abc"},
      {"set length beyond capacity", "a", [](ValueStack* v) { vs_set_length(v, 600, '-'); }, nullptr},
      {"right align zeros", "42  ", [](ValueStack* v) { vs_right_align(v, 6, '0'); }, "000042"},
      {"right align keeps last", "1234567", [](ValueStack* v) { vs_right_align(v, 6, '0'); }, "234567"},
      {"keep last", "abcdef", [](ValueStack* v) { vs_keep_last(v, 2); }, "ef"},
      {"keep last longer", "ab", [](ValueStack* v) { vs_keep_last(v, 5); }, "ab"},
      {"substring", "abcdef", [](ValueStack* v) { vs_substring(v, 2, 3); }, "bcd"},
      {"substring pads", "abc", [](ValueStack* v) { vs_substring(v, 3, 4); }, "c   "},
      {"substring beyond", "abc", [](ValueStack* v) { vs_substring(v, 9, 2); }, "  "},
      {"from", "abcdef", [](ValueStack* v) { vs_from(v, 4); }, "def"},
      {"from zero", "abc", [](ValueStack* v) { vs_from(v, 0); }, "abc"},
      {"from beyond", "abc", [](ValueStack* v) { vs_from(v, 10); }, ""},
      {"remove char", "a-b-c", [](ValueStack* v) { vs_remove_char(v, '-'); }, "abc"},
      {"digits only", "+46 (0)70-12", [](ValueStack* v) { vs_digits_only(v); }, "4607012"},
      {"replace", "1.234.5", [](ValueStack* v) { vs_replace_char(v, '.', ','); }, "1,234,5"},
      {"trim left", " \t\r x ", [](ValueStack* v) { vs_trim_left(v); }, "x "},
      {"trim right", " x \t\n", [](ValueStack* v) { vs_trim_right(v); }, " x"},
      {"lower", "AbC\xC5\xD6", [](ValueStack* v) { vs_lower(v); }, "abc\xE5\xF6"},
      {"upper", "aBc\xE5\xF6", [](ValueStack* v) { vs_upper(v); }, "ABC\xC5\xD6"},
      {"mask", "1234", [](ValueStack* v) { vs_mask(v, "##-##"); }, "12-34"},
      {"mask short value", "12", [](ValueStack* v) { vs_mask(v, "##-##"); }, "12"},
      {"mask longer value", "123456", [](ValueStack* v) { vs_mask(v, "(##)"); }, "(12)"},
      {"mask empty", "1234", [](ValueStack* v) { vs_mask(v, ""); }, "1234"},
      {"thousands fit", "1234567.891", [](ValueStack* v) { vs_thousands(v, 12, 2); }, "1,234,567.89"},
      {"thousands no fit", "1234567.891", [](ValueStack* v) { vs_thousands(v, 8, 2); }, "1234567.89"},
      {"thousands negative", "-1234567", [](ValueStack* v) { vs_thousands(v, 20, -1); }, "-1,234,567"},
      {"thousands small", "999.5", [](ValueStack* v) { vs_thousands(v, 20, -1); }, "999.5"},
      {"thousands four digits", "1000", [](ValueStack* v) { vs_thousands(v, 5, 0); }, "1,000"},
      {"pad to tab equal", "abc", [](ValueStack* v) { vs_pad_to_tab(v, 3); }, "abc"},
      {"pad to tab longer", "abc", [](ValueStack* v) { vs_pad_to_tab(v, 8); }, "abc\t"},
      {"pad to tab shorter", "abcdef", [](ValueStack* v) { vs_pad_to_tab(v, 2); }, "ab"},
      {"empty if equal", "N/A", [](ValueStack* v) { vs_empty_if_equal(v, "N/A"); }, ""},
      {"empty if not equal", "n/a", [](ValueStack* v) { vs_empty_if_equal(v, "N/A"); }, "n/a"},
      {"label escape", "\t[a", [](ValueStack* v) { vs_label_escape(v); }, "\\09\\8Ea"},
      {"label escape all", "{]}\\|\x84\x8E\x94\x99\x86\x8F", [](ValueStack* v) { vs_label_escape(v); },
       "\\8E\\8F\\8F\\99\\99\\8E\\8E\\99\\99\\8F\\8F"},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    vs_push_text(s, c.input);
    c.op(s);
    std::string top(vs_top_view(s));
    if (c.expected)
      EXPECT_EQ(top, c.expected);
    else
      EXPECT_EQ(top, std::string("a") + std::string(599, '-'));
    // An operation that changes the length must also put the zero byte at the new end.
    EXPECT_EQ(vs_top_text(s)[top.size()], '\0');
    vs_pop(s);
    // Every operation gives all its body bytes back.
    EXPECT_EQ(s->rows_used, 1);
    // This also covers entries that grew, such as the one stretched from 1 to 600 characters: the
    // pop must return the grown size and not the pushed one.
    EXPECT_EQ(s->body_used, kVsBlockReserve + 1);
  }
}

// String operations leave a number as it is, so it still pops as 5, and its length as a string is
// 0.
TEST_F(ValueStackTest, OperationsIgnoreANonStringTop) {
  vs_push_number(s, 5);
  vs_set_length(s, 4, 'x');
  vs_label_escape(s);
  vs_mask(s, "##");
  EXPECT_EQ(vs_top_length(s), 0);
  EXPECT_EQ(pop_text(), "5");
}

TEST_F(ValueStackTest, JoinMovesTheUpperTextBehindTheLowerOne) {
  vs_push_text(s, "abc", 3, 10);
  vs_push_text(s, "de", 2, 5);
  int used = s->body_used;
  // The entries have room for 10 and 5 characters plus a zero byte each, 11 + 6 = 17 bytes. The
  // joined entry needs one zero byte, so its capacity becomes 16 while the body count stays the
  // same. Row 0 is the bottom block, which puts the joined text in row 1.
  vs_join(s);
  EXPECT_EQ(vs_top_view(s), "abcde");
  EXPECT_EQ(s->rows_used, 2);
  EXPECT_EQ(s->body_used, used);
  EXPECT_EQ(s->rows[1].capacity, 16);
  // The joined entry still owns its bytes: growing and popping keep the count right.
  vs_set_length(s, 20, '.');
  EXPECT_EQ(vs_top_view(s), "abcde...............");
  vs_pop(s);
  EXPECT_EQ(s->body_used, kVsBlockReserve + 1);
}

TEST_F(ValueStackTest, RepeatedUseNeedsNoNewBody) {
  // A loss of one byte per round would exceed the 10000 body bytes within these 10000 rounds and
  // end in a stack error, so small accounting slips show up too.
  for (int i = 0; i < 10000; ++i) {
    vs_push_text(s, "some value ");
    vs_trim_right(s);
    vs_push_number(s, i);
    vs_thousands(s, 20, 2);
    vs_join(s);
    vs_pop(s);
  }
  EXPECT_EQ(s->rows_used, 1);
  EXPECT_EQ(s->body_used, kVsBlockReserve + 1);
}

TEST(ValueStackContext, ContextStackIsMadeOnceAndReleasedWithTheContext) {
  bmtest::ScopedContext ctx;
  // The first call makes the stack and the second must return the same pointer. The test does not
  // release it, since it belongs to the context.
  ValueStack* a = vs_context_stack();
  EXPECT_EQ(a, vs_context_stack());
  EXPECT_EQ(a->rows_max, 100);
  EXPECT_EQ(a->body_max, 1000);
}

// Runs body in a child process inside dir; returns the child's exit status.
int run_child(const std::string& dir, const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    platform::msgbox_set_answerer([](const platform::BoxRequest&) { return platform::BoxAnswer::kBoxOk; });
    body();
    _exit(98);  // the stack error must not return
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ValueStackErrors, EachErrorWritesTheStackDump) {
  struct Case {
    const char* name;
    std::function<void()> provoke;
    std::vector<std::string> lines;
  } cases[] = {
      {"2002 pop from an empty stack",
       [] {
         // The first pop takes the bottom block and succeeds; the second finds no row, so the dump
         // shows zero rows and zero bytes.
         ValueStack* v = vs_create(4, 200);
         vs_pop(v);  // the bottom block
         vs_pop(v);
       },
       {"2) Stack error\r\n", "Current stack\r\n", "Rows  used: 0        max: 4       \r\n",
        "Body  used: 0        max: 200     \r\n", "Body start: 0        cur: 0       \r\n"}},
      {"2003 rows full",
       [] {
         // The bottom block already uses one of the four rows, so three pushes fill the stack and
         // the fourth fails. The dump still lists the entries with their types and values.
         ValueStack* v = vs_create(4, 200);
         vs_push_text(v, "abc");
         vs_push_number(v, 2.5);
         vs_push_long(v, -3);
         vs_push_bool(v, true);
       },
       {"Rows  used: 4        max: 4       \r\n", "  3) long   <-3>\r\n", "  2) double <2.500000>\r\n",
        "  1) string <len=3 dim=3> <abc>\r\n", "  0) block  <args=0>\r\n"}},
      {"2004 body full",
       [] {
         // Sixteen characters do not fit into 60 bytes beside the bottom block's reserve. The row
         // is listed with its length, but its text shows as unknown.
         ValueStack* v = vs_create(4, 60);
         vs_push_text(v, "abcdefghijklmnop");
       },
       {"  1) string <len=16 dim=16> </unknown/>\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case ensures that the dump read below comes from this child.
    bmtest::TempDir dir;
    EXPECT_EQ(run_child(dir.path(), c.provoke), 0);
    std::string dump = bmtest::read_file(dir / "dump.txt");
    // Looks for whole lines with their padding and line ends, but not for their order.
    for (const std::string& line : c.lines) EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  }
}

}  // namespace
