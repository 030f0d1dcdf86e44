// The first start of the real program on a fresh data directory: the configuration tables
// are made from the installation's description files and the job runs; a data directory that
// cannot hold them says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/test_support.h"

TEST(FreshData, TheFirstStartMakesTheTablesAndRunsTheJob) {
  bmtest::FreshHome home;
  const std::string job = home.home() + "/missing.brindlemarch";
  bmtest::RunResult r = bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + job + "\""}, home.options());
  EXPECT_EQ(r.exit_code, 1) << "the job ran and found its file missing: " << r.err;
  for (const char* table : {"users", "wkst", "printer", "paper", "replyq", "tovprop", "tovsetup", "vxpodma"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(bmtest::read_file(home.data(std::string(table) + ".t")),
              bmtest::read_file(std::string(BM_SOURCE_DIR) + "/demo/" + table + ".t"));
    std::string data = bmtest::read_file(home.data(std::string(table) + ".tab.xml"));
    EXPECT_NE(data.find(std::string("recordcount=\"") + (std::string(table) == "tovsetup" ? "1" : "0") + "\""),
              std::string::npos)
        << data;
  }
  EXPECT_EQ(r.err.find("could not be created"), std::string::npos) << r.err;

  // What may hold logins and passwords is the user's alone: the data directory and its tables.
  auto mode = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  EXPECT_EQ(mode(home.data_dir()), 0700);
  for (const char* data : {"users.tab.xml", "tovsetup.tab.xml"}) EXPECT_EQ(mode(home.data(data)), 0600) << data;
}

TEST(FreshData, ADataDirectoryThatCannotHoldTheTablesSaysSo) {
  bmtest::FreshHome home;
  bmtest::make_dirs(home.home() + "/Documents");
  bmtest::write_file(home.data_dir(), "a file where the data directory should be");
  bmtest::RunResult r = bmtest::run(bmtest::program_path("brindlemarch"),
                                    {"-a-file=\"" + home.home() + "/missing.brindlemarch\""}, home.options());
  EXPECT_NE(r.err.find("message box [] These configuration tables could not be created: users.t, wkst.t, printer.t, "
                       "paper.t, replyq.t, tovprop.t, tovsetup.t, vxpodma.t (the data directory "),
            std::string::npos)
      << r.err;
}
