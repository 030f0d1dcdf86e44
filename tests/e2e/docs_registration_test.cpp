// The file-type registration at a real start: the first start registers, thanks the user and
// opens the setup window instead of running the job; the next start runs the job.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/e2e/docs_support.h"
#include "tests/support/registration_seed.h"

TEST(DocsRegistration, FirstStartRegistersAndOpensTheSetupWindow) {
  bmtest::FreshHome home;
  bmtest::clear_registration(home.home());
  std::string job = home.home() + "/missing job.brindlemarch";
  std::vector<std::string> args = {"-a-file=\"" + job + "\" -wid=\"W1\""};
  std::string program = bmtest::program_path("brindlemarch");

  EXPECT_EQ(docs::run_until_window(program, args, home.options(), home.home() + "/first.err"), 0);
  std::string log = bmtest::read_file(home.data("plog.txt"));
  EXPECT_NE(log.find("The software has been registered. Thank you"), std::string::npos) << log;
  EXPECT_EQ(log.find("-file="), std::string::npos) << "the job ran: " << log;
  std::string registry = bmtest::read_file(home.home() + "/.config/brindlemarch/registry");
  EXPECT_NE(registry.find("'-a-file=\"%1\" -wid=\"%2\"'"), std::string::npos) << registry;
  // The store may hold a login or password: the user's alone.
  struct stat st {};
  ASSERT_EQ(stat((home.home() + "/.config/brindlemarch/registry").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(bmtest::file_exists(home.home() + "/.local/share/applications/brindlemarch.desktop"));

  // The second start runs the job: its file is missing, so the job ends with 1.
  bmtest::RunResult second = bmtest::run(program, args, home.options());
  EXPECT_EQ(second.exit_code, 1) << second.err;
  log = bmtest::read_file(home.data("plog.txt"));
  EXPECT_NE(log.find("-file=\"" + job + "\""), std::string::npos) << log;
  EXPECT_EQ(log.find("Thank you"), log.rfind("Thank you"));  // thanked once only
}

TEST(DocsRegistration, ProgramOfAnotherNameCannotRegister) {
  bmtest::FreshHome home;
  bmtest::clear_registration(home.home());
  std::string folder = home.home() + "/other";
  bmtest::make_dirs(folder);
  std::string copy = folder + "/bm-copy";
  bmtest::write_file(copy, bmtest::read_file(bmtest::program_path("brindlemarch")));
  chmod(copy.c_str(), 0755);
  // The copy brings the modules of the setup window along: programs load them only from
  // their own installation.
  for (const char* module : {"brindlemarch-gui.so", "brindlemarch-setup.so"})
    bmtest::write_file(folder + "/" + module, bmtest::read_file(std::string(BM_BIN_DIR) + "/app/program/" + module));
  std::vector<std::string> args = {"-a-file=\"/nowhere.brindlemarch\""};
  EXPECT_EQ(docs::run_until_window(copy, args, home.options(), home.home() + "/err"), 0);
  std::string log = bmtest::read_file(home.data("plog.txt"));
  EXPECT_NE(log.find("Sorry, the software could not be registered."), std::string::npos) << log;
  EXPECT_FALSE(bmtest::file_exists(home.home() + "/.config/brindlemarch/registry"));
}
