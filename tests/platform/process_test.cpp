// Processes from argument vectors and the command texts of shell verbs.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "tests/support/test_support.h"

using platform::Placeholder;

TEST(ProcessCommand, SplitsIntoArgumentsBeforeFillingIn) {
  struct Case {
    const char* command;
    std::vector<Placeholder> values;
    std::vector<std::string> argv;
    const char* text;
  } cases[] = {
      // 0: a quoted program and a quoted document with blanks stays two arguments
      {"\"/opt/my viewer/v\" \"%1\"",
       {{"%1", "/tmp/a b.pdf"}},
       {"/opt/my viewer/v", "/tmp/a b.pdf"},
       "\"/opt/my viewer/v\" \"/tmp/a b.pdf\""},
      // 1: the open command: one single-quoted argument whose values are double-quoted
      {"\"/p/brindlemarch\" '-a-file=\"%1\" -wid=\"%2\"'",
       {{"%1", "/j o/b.brindlemarch"}, {"%2", "W1"}},
       {"/p/brindlemarch", "-a-file=\"/j o/b.brindlemarch\" -wid=\"W1\""},
       nullptr},
      // 2: a value cannot add arguments or run anything
      {"lp -d \"%2\" \"%1\"",
       {{"%1", "x\" ; rm -rf / \""}, {"%2", "Q1 $(id)"}},
       {"lp", "-d", "Q1 $(id)", "x\" ; rm -rf / \""},
       nullptr},
      // 3: only the first occurrence is replaced; a value holding "%2" is not filled again
      {"v %1 %1 %2", {{"%1", "a%2"}, {"%2", "B"}}, {"v", "a%2", "%1", "B"}, "v a%2 %1 B"},
      // 4: unquoted placeholder glued to an option, tabs, an empty quoted argument
      {"v\t-o%3 ''  x", {{"%3", "drv"}}, {"v", "-odrv", "", "x"}, nullptr},
      // 5: the print-to form of an open command
      {"\"/v\" /t \"%1\" \"%2\" \"%3\" \"%4\"",
       {{"%1", "f.pdf"}, {"%2", "Q"}, {"%3", "D"}, {"%4", "P"}},
       {"/v", "/t", "f.pdf", "Q", "D", "P"},
       "\"/v\" /t \"f.pdf\" \"Q\" \"D\" \"P\""},
      // 6: nothing at all
      {"   ", {}, {}, "   "},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    EXPECT_EQ(platform::command_arguments(c.command, c.values), c.argv);
    if (c.text) {
      EXPECT_EQ(platform::command_fill(c.command, c.values), c.text);
    }
  }
}

TEST(Process, StartsWaitsAndTellsWhetherAlive) {
  bmtest::TempDir dir;
  std::string out = dir / "out file";
  ASSERT_TRUE(
      platform::process_start({"sh", "-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "c"}, platform::kStartWait));
  EXPECT_EQ(bmtest::read_file(out), "a b|c|");

  int pid = 0;
  ASSERT_TRUE(platform::process_start({"sleep", "5"}, platform::ShowMode::kShowHidden, &pid));
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(platform::process_alive(pid));
  kill(pid, SIGKILL);
  EXPECT_TRUE(platform::process_wait(pid, 5000) || !platform::process_alive(pid));
  EXPECT_FALSE(platform::process_alive(pid));

  int none = 123;
  EXPECT_FALSE(platform::process_start({"/nonexistent/program"}, platform::ShowMode::kShowNormal, &none));
  EXPECT_EQ(none, 0);
  EXPECT_FALSE(platform::process_start({}, platform::ShowMode::kShowNormal));
  EXPECT_FALSE(platform::process_alive(0));
}

TEST(Process, EndedChildIsNotAlive) {
  int pid = 0;
  ASSERT_TRUE(platform::process_start({"true"}, platform::ShowMode::kShowNormal, &pid));
  EXPECT_TRUE(bmtest::wait_until([&] { return !platform::process_alive(pid); }, 2000));
}
