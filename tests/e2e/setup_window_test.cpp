// The setup window of the real program on a fresh HOME, driven line by line from standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/secret.h"
#include "tests/support/test_support.h"

namespace {

using Record = std::map<std::string, std::string>;

// Turns a table file into one map per record, in file order, by pattern matching rather than an
// XML parser. Values come back as written, entities included; an empty field gives an empty
// string, and of two fields with the same name the last one wins.
std::vector<Record> records(const std::string& path) {
  std::vector<Record> out;
  std::string text = bmtest::read_file(path);
  // The lazy match stops at the first closing tag, so neighbouring records don't merge, and [\s\S]
  // lets a record span several lines, which a dot would not.
  static const std::regex record(R"(<record>([\s\S]*?)</record>)");
  static const std::regex field(R"(<(\w+)>([^<]*)</\1>)");
  for (auto r = std::sregex_iterator(text.begin(), text.end(), record); r != std::sregex_iterator(); ++r) {
    Record rec;
    // The field iterator keeps pointing into this string, so it needs a named copy that outlives
    // the inner loop.
    std::string body = (*r)[1];
    for (auto f = std::sregex_iterator(body.begin(), body.end(), field); f != std::sregex_iterator(); ++f)
      rec[(*f)[1]] = (*f)[2];
    out.push_back(rec);
  }
  return out;
}

// Gives each test its own home filled with copies of the setup tables, so what a test saves never
// reaches the test data or another test.
class SetupWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    bmtest::make_dirs(home.data_dir());
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TEST_DATA) + "/setup"))
      std::filesystem::copy_file(e.path(), home.data(e.path().filename().string()));
  }
  // Starts the program without a job and feeds it the commands; "click 2" on the panel at the
  // end closes the window.
  bmtest::RunResult run(const std::vector<std::string>& commands, const std::string& box_answers = {}) {
    bmtest::RunOptions o = home.options();
    o.env["BM_TEST_EVENTS"] = "1";
    o.env["BM_TEST_DRIVER"] = "stdin";
    // The name is also taken off the unset list, so that the answers given here are not dropped
    // again when the environment is built.
    if (!box_answers.empty()) {
      o.env["BM_MSGBOX_ANSWERS"] = box_answers;
      o.unset.erase(std::remove(o.unset.begin(), o.unset.end(), "BM_MSGBOX_ANSWERS"), o.unset.end());
    }
    // The whole script is handed over as standard input, one command a line, so a test can't react
    // to a window midway; it judges the events in r.err and the saved tables afterwards.
    for (const std::string& c : commands) o.input += c + "\n";
    o.timeout_ms = 20000;
    return bmtest::run(bmtest::program_path("brindlemarch"), {}, o);
  }
  bmtest::FreshHome home;
};

TEST_F(SetupWindow, AddsAUserWithAProtectedPassword) {
  bmtest::RunResult r =
      run({"click 10000", "click 10003", "type 10065 dora", "type 10066 Dora packing", "select 10067 1",
           "select 10101 1", "type 10102 dora.example", "type 10110 pw123", "click 1", "click 1", "click 2"});
  ASSERT_FALSE(r.timed_out) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("window shown: Brindlemarch"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("window shown: Användare\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("window shown: Användare, egenskaper"), std::string::npos) << r.err;
  std::vector<Record> users = records(home.data("users.tab.xml"));
  // The new user is expected last, at index 3. This stops the test on a wrong count, before the
  // indexing below would run past the end.
  ASSERT_EQ(users.size(), 4u);
  EXPECT_EQ(users[3]["ID"], "dora");
  EXPECT_EQ(users[3]["INFO"], "Dora packing");
  EXPECT_EQ(users[3]["WORKST"], "SHIP");
  EXPECT_EQ(users[3]["USE"], "1");
  EXPECT_EQ(users[3]["URLSITE"], "dora.example");
  std::string stored = users[3]["PASSWORD"];
  EXPECT_TRUE(platform::is_protected(stored)) << stored;
  // Searches the whole file, so the plain password may not turn up in another field either.
  EXPECT_EQ(bmtest::read_file(home.data("users.tab.xml")).find("pw123"), std::string::npos);
  // Opened with the key of the user the program ran as.
  setenv("XDG_CONFIG_HOME", (home.home() + "/.config").c_str(), 1);
  std::string plain;
  EXPECT_TRUE(platform::unprotect(stored, &plain));
  EXPECT_EQ(plain, "pw123");
  // The tests of this program share one process environment, so the path into this home must not
  // stay set after it.
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SetupWindow, CancelledChangesLeaveTheTablesAsTheyWere) {
  // Both files are read before the run and compared byte for byte after it, so even a rewrite with
  // the same records but another layout would fail.
  std::string wkst = bmtest::read_file(home.data("wkst.tab.xml"));
  std::string paper = bmtest::read_file(home.data("paper.tab.xml"));
  // Two ways to cancel: the workstation change is dropped in the properties and again in the list,
  // while the paper change is dropped in the properties but its list is closed with click 1.
  // Neither may alter its table.
  bmtest::RunResult r = run({"click 10001", "click 10002", "select 10055 0", "type 10044 changed", "click 2", "click 2",
                             "click 10007", "click 10002", "type 10014 changed", "click 2", "click 1", "click 2"});
  ASSERT_FALSE(r.timed_out) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("window shown: Arbetsstation, inställningar"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("window shown: Papper, egenskaper"), std::string::npos) << r.err;
  EXPECT_EQ(bmtest::read_file(home.data("wkst.tab.xml")), wkst);
  EXPECT_EQ(bmtest::read_file(home.data("paper.tab.xml")), paper);
}

TEST_F(SetupWindow, DeletesAPrinterAfterTheQuestion) {
  // The "yes" answers the delete question, which click 10004 brings up for the selected printer;
  // click 1 then closes the list and click 2 the panel.
  bmtest::RunResult r = run({"click 10030", "select 10035 2", "click 10004", "click 1", "click 2"}, "yes");
  ASSERT_FALSE(r.timed_out) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("Do you want to delete 'Labels to a file' from the list? (Cannot be undone)"), std::string::npos)
      << r.err;
  std::vector<Record> printers = records(home.data("printer.tab.xml"));
  // One of four printers is gone, and STD now ends the table at index 2.
  ASSERT_EQ(printers.size(), 3u);
  EXPECT_EQ(printers[2]["NAME"], "STD");
}

}  // namespace
