// --help and --version of the three programs: usage or version on standard output, status 0,
// nothing else started or written; the options of the job command line keep their meaning.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

TEST(ProgramOptions, HelpAndVersionOnStandardOutput) {
  struct Case {
    const char* program;
    const char* option;
    std::string out_begins;
    std::string out_holds;
  } cases[] = {
      {"brindlemarch", "--help", "Usage: brindlemarch ", "'-a-file=\"JOB\" -wid=\"WID\"'"},
      {"brindlemarch", "--version", "brindlemarch 2.09\n", ""},
      {"bmtool", "--help", "usage: bmtool ", "--version"},
      {"bmtool", "--version", "bmtool 2.09\n", ""},
      {"broffactivity", "--help", "Usage: broffactivity ", "-type=wd|xl"},
      {"broffactivity", "--version", "broffactivity 2.09\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.option);
    bmtest::FreshHome home;
    bmtest::RunResult r = bmtest::run(bmtest::program_path(c.program), {c.option}, home.options());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind(c.out_begins, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.out_holds), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    // No context was made: no data directory, no registration, no window.
    EXPECT_FALSE(bmtest::file_exists(home.data_dir()));
  }
  // Among other arguments too, and a job argument that merely contains the text is a job.
  bmtest::FreshHome home;
  bmtest::RunResult r = bmtest::run(bmtest::program_path("brindlemarch"), {"-v", "--version"}, home.options());
  EXPECT_EQ(r.out, "brindlemarch 2.09\n");
  r = bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + home.home() + "/--help\""}, home.options());
  EXPECT_EQ(r.exit_code, 1) << "the job file is missing: " << r.out << r.err;
  EXPECT_EQ(r.out.find("Usage"), std::string::npos);
}
