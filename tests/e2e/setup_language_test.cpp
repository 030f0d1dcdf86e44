// The setup window of the real program in the user's language: Swedish for a Swedish locale,
// English for another, with the English translation the build installed beside the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace {

TEST(SetupLanguageRun, TitlesFollowTheLocale) {
  struct Case {
    const char* lang;
    std::vector<const char*> titles;
  } cases[] = {
      {"sv_SE.UTF-8", {"Användare", "Arbetsstationer", "Skrivare", "Skrivare, egenskaper"}},
      {"en_US.UTF-8", {"Users", "Workstations", "Printers", "Printer, properties"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    bmtest::FreshHome home;
    bmtest::make_dirs(home.data_dir());
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TEST_DATA) + "/setup"))
      std::filesystem::copy_file(e.path(), home.data(e.path().filename().string()));
    bmtest::RunOptions o = home.options();
    o.env["LANG"] = c.lang;
    o.unset.push_back("LC_ALL");
    o.unset.push_back("LC_MESSAGES");
    o.env["BM_TEST_EVENTS"] = "1";
    o.env["BM_TEST_DRIVER"] = "stdin";
    // Each list opens and Esc closes it; Enter in the printers list opens its first printer.
    o.input =
        "click 10000\nkey Escape\nclick 10001\nkey Escape\nclick 10030\nkey Return\nkey Escape\nkey Escape\n"
        "click 2\n";
    o.timeout_ms = 20000;
    bmtest::RunResult r = bmtest::run(bmtest::program_path("brindlemarch"), {}, o);
    ASSERT_FALSE(r.timed_out) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char* title : c.titles)
      EXPECT_NE(r.err.find(std::string("window shown: ") + title + "\n"), std::string::npos) << title << r.err;
  }
}

}  // namespace
