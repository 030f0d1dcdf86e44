// The command line: splitter, bounds of the argument vector, option scanner and the
// job-argument lookup with the seven keys.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/context.h"
#include "app/job_state.h"
#include "tests/support/test_support.h"

using namespace core;

using Args = std::vector<std::string>;

TEST(CommandLine, SplitterQuotesAndBlanks) {
  struct Case {
    std::string line;
    Args want;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"-v", {"-v"}},
      {"  -v\t-a-file=x  ", {"-v", "-a-file=x"}},
      {"'-a-file=\"C:\\my job.xml\" -wid=\"W 1\"'", {"-a-file=\"C:\\my job.xml\" -wid=\"W 1\""}},
      {"\"one two\" three", {"one two", "three"}},
      {"'unclosed quote runs on", {"unclosed quote runs on"}},
      {"\"a\"b", {"a", "b"}},  // the closing quote ends the argument
      {"''", {""}},            // an empty quoted argument
      {"a\x01"
       "b\x1f"
       "c",
       {"a", "b", "c"}},  // control characters separate too
      {"'it\"s' \"it's\"", {"it\"s", "it's"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(cmd_split(c.line), c.want);
  }
}

TEST(CommandLine, SplitterBounds) {
  std::string line;
  for (int i = 0; i < 25; ++i) line += "a" + std::to_string(i) + " ";
  Args got = cmd_split(line);
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got.back(), "a19");

  // Only the first 511 characters are read.
  std::string over = std::string(500, 'x') + " " + std::string(20, 'y');
  got = cmd_split(over);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], std::string(10, 'y'));
}

TEST(CommandLine, BoundOfSplitArguments) {
  Args many;
  for (int i = 0; i < 30; ++i) many.push_back("-x" + std::to_string(i));
  Args got = cmd_bound(many);
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got.back(), "-x19");

  // One argument of 600 characters is cut to 511; nothing after it survives.
  Args one = {"-a" + std::string(598, 'z'), "-v"};
  got = cmd_bound(one);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), kCommandLineMax);

  // The blanks between arguments count, as on a joined line.
  Args two = {std::string(300, 'a'), std::string(300, 'b')};
  got = cmd_bound(two);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size() + 1 + got[1].size(), kCommandLineMax);

  Args exact = {std::string(511, 'a'), "-v"};
  got = cmd_bound(exact);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), 511u);
}

TEST(CommandLine, OptionScanner) {
  struct Case {
    const char* what;
    Args args;
    std::string job;
    bool about;
    int wait_ms, retries;
  };
  const Case cases[] = {
      {"nothing", {}, "", false, 2000, 4},
      {"about", {"-v"}, "", true, 2000, 4},
      {"about upper", {"-V"}, "", true, 2000, 4},
      {"job", {"-a-file=\"x\" -wid=\"W\""}, "-file=\"x\" -wid=\"W\"", false, 2000, 4},
      {"empty job", {"-a"}, "", false, 2000, 4},
      {"last -a wins", {"-afirst", "-asecond"}, "second", false, 2000, 4},
      {"sleep clamped", {"-wpdfsleep", "20000"}, "", false, 10000, 4},
      {"sleep", {"-wpdfsleep", "500"}, "", false, 500, 4},
      {"retry clamped", {"-wpdfretry", "12"}, "", false, 2000, 9},
      {"retry", {"-wpdfretry", "2"}, "", false, 2000, 2},
      {"no number reads 0", {"-wpdfretry", "abc"}, "", false, 2000, 0},
      {"negative does no harm", {"-wpdfsleep", "-5"}, "", false, 0, 4},
      // The number is consumed with its option, so an "-a" there is not an option.
      {"number consumed", {"-wpdfsleep", "-ajob"}, "", false, 0, 4},
      {"other -w consumes itself only", {"-wfoo", "-ajob"}, "job", false, 2000, 4},
      {"other -w then number ignored", {"-wfoo", "20"}, "", false, 2000, 4},
      {"trailing sleep", {"-ajob", "-wpdfsleep"}, "job", false, 2000, 4},
      {"trailing retry", {"-wpdfretry"}, "", false, 2000, 4},
      {"not options", {"v", "a", "x-v", "-"}, "", false, 2000, 4},
      {"other letters", {"-x", "-q"}, "", false, 2000, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bmtest::ScopedContext ctx;
    OptionResult r = cmd_scan_options(c.args);
    EXPECT_EQ(r.job_argument_string, c.job);
    EXPECT_EQ(r.show_about, c.about);
    EXPECT_EQ(app().pdf_wait_ms, c.wait_ms);
    EXPECT_EQ(app().pdf_retries, c.retries);
  }
}

TEST(CommandLine, AboutText) {
  std::string t = cmd_about_text();
  EXPECT_EQ(t.rfind("Brindlemarch\n", 0), 0u);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 3);
  EXPECT_EQ(t.substr(t.rfind('\n') + 1), "version 20140814");
}

TEST(CommandLine, JobArgumentLookup) {
  struct Case {
    std::string args, key;
    size_t size;
    std::string want;
  };
  const Case cases[] = {
      {"-file=\"/tmp/my job.xml\" -wid=\"W1\"", "-file=", 255, "/tmp/my job.xml"},
      {"-file=\"/tmp/my job.xml\" -wid=\"W1\"", "-wid=", 50, "W1"},
      {"-file='/a b' -wid=W2", "-file=", 255, "/a b"},  // single quotes inside
      {"-file=\"it's\"", "-file=", 255, "it's"},        // the other quote stays
      {"-file=plain name", "-file=", 255, "plain"},     // unquoted ends at a blank
      {"-file=x", "-user=", 50, ""},                    // missing key
      {"-File=x", "-file=", 255, ""},                   // case-sensitive
      {"-file=\"unclosed", "-file=", 255, "unclosed"},
      {"-file=", "-file=", 255, ""},
      {"-datafile=d.csv -file=j.xml", "-file=", 255, "j.xml"},  // a key is an argument's start
      {"-mode=" + std::string(30, 'm'), "-mode=", 20, std::string(20, 'm')},
      {"-file=\"" + std::string(300, 'f') + "\"", "-file=", 255, std::string(255, 'f')},
      // A key inside a quoted value, or glued to other text, is no key: a downloaded job's
      // own name cannot name the reply file or the workstation.
      {"-file=\"/d/job -replyfile=users.tab x.brindlemarch\" -wid=\"W1\"", "-replyfile=", 255, ""},
      {"-file=\"/d/job -replyfile=users.tab x.brindlemarch\" -wid=\"W1\"", "-file=", 255,
       "/d/job -replyfile=users.tab x.brindlemarch"},
      {"-file='/d/a -wid=EVIL b' -wid=W1", "-wid=", 50, "W1"},
      {"-file=\"/d/a -wid=\"EVIL\" b\"", "-wid=", 50, ""},
      {"-file=x-wid=EVIL", "-wid=", 50, ""},
      {"-user=O'Brien -wid=W3", "-wid=", 50, "W3"},  // an apostrophe inside a value quotes nothing
      {"  -wid=W4", "-wid=", 50, "W4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args + " / " + c.key);
    EXPECT_EQ(cmd_job_argument(c.args, c.key, c.size), c.want);
  }
}

TEST(CommandLine, SevenJobArgumentsWithTheirSizes) {
  bmtest::ScopedContext ctx;
  JobRun& run = job_run();
  run.argument_string = "-file=\"" + std::string(300, 'F') + "\" -user=" + std::string(60, 'U') +
                        " -datafile=D -mode=" + std::string(25, 'M') +
                        " -replyfile='R R' -flags=" + std::string(25, 'L') + " -wid=\"" + std::string(60, 'W') + "\"";
  job_take_arguments(run);
  EXPECT_EQ(run.args.file, std::string(255, 'F'));
  EXPECT_EQ(run.args.user, std::string(50, 'U'));
  EXPECT_EQ(run.args.datafile, "D");
  EXPECT_EQ(run.args.mode, std::string(20, 'M'));
  EXPECT_EQ(run.args.replyfile, "R R");
  EXPECT_EQ(run.args.flags, std::string(20, 'L'));
  EXPECT_EQ(run.args.wid, std::string(50, 'W'));
}
