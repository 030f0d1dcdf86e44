// Application errors: the error codes, the warning line in "log.txt", and the fatal error
// that writes "dump.txt" and ends the process with status 0.
#include "app/crash_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "app/context.h"
#include "platform/msgbox.h"
#include "tests/support/test_support.h"

using namespace core;

namespace {
// Runs the body with the current directory in a fresh folder, where "log.txt" and
// "dump.txt" are written.
class InTempCwd {
 public:
  // dir_ is constructed before this body runs, so its path is ready for chdir. If getcwd fails,
  // "/" becomes the folder to return to.
  InTempCwd() {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    if (chdir(dir_.path().c_str()) != 0) ADD_FAILURE() << "chdir";
  }
  // The body runs before dir_ is destroyed, so the process has left the folder by then.
  ~InTempCwd() { (void)!chdir(old_.c_str()); }
  std::string operator/(const std::string& n) const { return dir_ / n; }

 private:
  bmtest::TempDir dir_;
  std::string old_;
};
}  // namespace

TEST(AppError, CodesCarryTheCustomerBit) {
  struct Case {
    int category, number;
    uint32_t want;
  };
  // The category lands in bits 16 to 27 and the number in the low 16 bits: 16 is 0x10 and 2001 is
  // 0x7D1, which gives 0xE01007D1. For 0x1016 and 0x12345 the excess high digits drop off, leaving
  // 0x016 and 0x2345.
  const Case cases[] = {
      {16, 2001, 0xE01007D1}, {16, 2002, 0xE01007D2},        {7, 105, 0xE0070069},
      {7, 118, 0xE0070076},   {0x1016, 0x12345, 0xE0162345},  // category to 12 bits, number to 16 bits
      {0, 0, 0xE0000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.category) + "/" + std::to_string(c.number));
    uint32_t code = app_error_code(c.category, c.number);
    EXPECT_EQ(code, c.want);
    EXPECT_TRUE(code & 0x20000000u);
  }
}

TEST(AppError, WarningWritesOneLineAndGoesOn) {
  InTempCwd cwd;
  app_warning(7, 105, {"one", "two", "three"});
  app_warning(7, 118, {});
  std::string log = bmtest::read_file(cwd / "log.txt");
  // The day of the month may be padded with a blank instead of a zero. Matching the whole file
  // shows that the second warning was appended to the first, and that an empty argument list still
  // leaves one slash.
  const std::string when = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d{2}:\d{2}:\d{2})";
  EXPECT_TRUE(
      std::regex_match(log, std::regex(when + R"( / E0070069 /one/two/three/\r\n)" + when + R"( / E0070076 /\r\n)")))
      << log;
}

TEST(AppError, WarningWithoutAContextMakesNone) {
  // Its guard is the context's; a warning while there is none (a release in progress) still
  // writes its line and leaves the program without a context.
  app_release();
  InTempCwd cwd;
  app_warning(7, 105, {"late"});
  EXPECT_FALSE(app_exists());
  EXPECT_NE(bmtest::read_file(cwd / "log.txt").find(" / E0070069 /late/\r\n"), std::string::npos);
  app();
  app_warning(7, 118, {"again"});  // a new context's guard starts open
  EXPECT_NE(bmtest::read_file(cwd / "log.txt").find(" / E0070076 /again/\r\n"), std::string::npos);
  app_release();
}

TEST(AppErrorDeathTest, FatalErrorWritesDumpAndEndsWithZero) {
  // The child shares the folder made here, so it must be forked, not started anew.
  GTEST_FLAG_SET(death_test_style, "fast");
  bmtest::TempDir dir;
  EXPECT_EXIT(
      {
        if (chdir(dir.path().c_str()) != 0) _exit(3);
        platform::msgbox_set_answerer([](const platform::BoxRequest& r) {
          std::fprintf(stderr, "box: %s\n", r.text.c_str());
          return platform::BoxAnswer::kBoxOk;
        });
        app_fatal_error(16, 2002, [](std::FILE* f) { std::fputs("stack dump line\r\n", f); },
                        {"vs_pop", "stack underflow"});
      },
      ::testing::ExitedWithCode(0), "box: An error occured in Brindlemarch \\(see dump.txt\\)");
  std::string dump = bmtest::read_file(dir / "dump.txt");
  EXPECT_EQ(dump.rfind("+-------------------start of dump----------------------------+\r\n", 0), 0u) << dump;
  EXPECT_NE(dump.find("    Exception code: E01007D2 Internal exception\r\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("+---------------------end of dump----------------------------+\r\n"
                      "2) vs_pop\r\n3) stack underflow\r\nstack dump line\r\n"),
            std::string::npos)
      << dump;
}

TEST(AppErrorDeathTest, FatalErrorInsideFatalErrorIsShownAndEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  bmtest::TempDir dir;
  EXPECT_EXIT(
      {
        if (chdir(dir.path().c_str()) != 0) _exit(3);
        platform::msgbox_set_answerer([](const platform::BoxRequest& r) {
          std::fprintf(stderr, "box: %s\n", r.text.c_str());
          return platform::BoxAnswer::kBoxOk;
        });
        app_fatal_error(16, 2001, [](std::FILE*) { app_fatal_error(16, 2002, nullptr, {"again"}); }, {"first"});
      },
      ::testing::ExitedWithCode(0), "box: error in error:exiting");
}
