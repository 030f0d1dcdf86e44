// The site's configuration tables in a real run: a copy of the program with a site folder
// beside its settings, a fresh home per test. A fresh user prints on the site's printer, a
// user with tables of his own keeps them, the authoritative setting makes a changed site
// printer count at the next job, and a broken site table is logged by its file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/job_support.h"
#include "tests/support/test_support.h"

namespace {
const std::string kDemo = std::string(BM_SOURCE_DIR) + "/demo/";
const std::string kLabel = "^FDSite label^FS";

// A label template merged for one record of the user anna (a device that does not open makes
// the job's result 1006).
std::string label_job() {
  return jobtest::job(jobtest::vtable("data", jobtest::kItemFields, {{{"vuser", "anna"}, {"article", "Site label"}}}) +
                      jobtest::label_template());
}

// The demo installation's tables (but the reply queue) in folder, the printer ZEBRA writing
// to the file unit.
void demo_tables(const std::string& folder, const std::string& unit) {
  bmtest::make_dirs(folder);
  for (auto& e : std::filesystem::directory_iterator(kDemo)) {
    std::string name = e.path().filename().string();
    if (name.rfind("replyq.", 0) == 0 || !(name.ends_with(".t") || name.ends_with(".tab.xml"))) continue;
    std::string bytes = bmtest::read_file(e.path().string());
    if (name == "printer.tab.xml") bytes.replace(bytes.find("DAT:labels.zpl"), 14, unit);
    bmtest::write_file(folder + "/" + name, bytes);
  }
}

class SiteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = home_.install_program(folder());
    // The installed description files, where an installation beside the program keeps them.
    bmtest::make_dirs(home_.home() + "/share/brindlemarch");
    for (const char* t : {"users", "wkst", "printer", "paper", "replyq", "tovprop", "tovsetup", "vxpodma"})
      std::filesystem::copy_file(kDemo + t + ".t", home_.home() + "/share/brindlemarch/" + t + ".t");
  }
  std::string folder() const { return home_.home() + "/bin"; }
  std::string site() const { return folder() + "/tables"; }
  void settings(const std::string& text) { bmtest::write_file(folder() + "/brindlemarch.conf", text); }
  bmtest::RunResult job() {
    std::string path = home_.home() + "/job.brindlemarch";
    bmtest::write_file(path, label_job());
    return bmtest::run(program_, {"-a-file=\"" + path + "\" -wid=\"DEMO\""}, home_.options());
  }
  std::string data(const std::string& name) const {
    return bmtest::file_exists(home_.data(name)) ? bmtest::read_file(home_.data(name)) : "<missing>";
  }
  std::string log() const { return data("plog.txt"); }

  bmtest::FreshHome home_;
  std::string program_;
};

TEST_F(SiteRun, AFreshUsersFirstJobPrintsOnTheSitesPrinter) {
  demo_tables(site(), "DAT:site.zpl");
  // A reply queue in the site folder is not the user's.
  std::filesystem::copy_file(kDemo + "replyq.t", site() + "/replyq.t");
  bmtest::write_file(site() + "/replyq.tab.xml",
                     "<?xml version=\"1.0\" ?>\n<tabledata name=\"replyq\" recordcount=\"1\">\n"
                     "<record><WID>SITE</WID></record>\n</tabledata>");
  bmtest::RunResult r = job();
  EXPECT_EQ(r.exit_code, 0) << r.err << log();
  EXPECT_NE(data("site.zpl").find(kLabel), std::string::npos) << log();
  // The tables are the user's now: copies of the site's; the reply queue is the user's own.
  for (const char* name : {"users.t", "users.tab.xml", "printer.tab.xml", "tovsetup.tab.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(data(name), bmtest::read_file(site() + "/" + name));
  }
  EXPECT_NE(data("replyq.tab.xml").find("<WID>DEMO</WID>"), std::string::npos) << data("replyq.tab.xml");
  EXPECT_EQ(data("replyq.tab.xml").find("SITE"), std::string::npos) << data("replyq.tab.xml");
  EXPECT_NE(log().find("Configuration table printer.t taken from the site folder " + site() + "/"), std::string::npos);
}

TEST_F(SiteRun, AUserWithTablesOfHisOwnKeepsThem) {
  demo_tables(site(), "DAT:site.zpl");
  demo_tables(home_.data_dir(), "DAT:own.zpl");
  const std::string own = data("printer.tab.xml");
  bmtest::RunResult r = job();
  EXPECT_EQ(r.exit_code, 0) << r.err << log();
  EXPECT_NE(data("own.zpl").find(kLabel), std::string::npos) << log();
  EXPECT_EQ(data("site.zpl"), "<missing>");
  EXPECT_EQ(data("printer.tab.xml"), own);
}

TEST_F(SiteRun, AuthoritativeSiteTablesCountAtTheNextJob) {
  settings("SiteTables=authoritative\n");
  demo_tables(site(), "DAT:site.zpl");
  demo_tables(home_.data_dir(), "DAT:own.zpl");
  const std::string own = data("printer.tab.xml");
  bmtest::RunResult r = job();
  EXPECT_EQ(r.exit_code, 0) << r.err << log();
  EXPECT_NE(data("site.zpl").find(kLabel), std::string::npos) << log();
  EXPECT_EQ(data("own.zpl"), "<missing>");
  // The administrator changes the site's printer; the next job of the same user follows.
  demo_tables(site(), "DAT:changed.zpl");
  r = job();
  EXPECT_EQ(r.exit_code, 0) << r.err << log();
  EXPECT_NE(data("changed.zpl").find(kLabel), std::string::npos) << log();
  EXPECT_EQ(data("printer.tab.xml"), own);
}

TEST_F(SiteRun, ABrokenSiteTableIsLoggedByItsFile) {
  struct Case {
    const char* label;
    const char* settings;
    bool own;            // the user has tables of his own
    int exit_code;       // the job's
    const char* output;  // the file printed to, or empty
    std::string log;     // a line of the program log, after the site folder
  } cases[] = {
      {"authoritative, with the user's own tables", "SiteTables=authoritative\n", true, 0, "own.zpl",
       "Site table not used: the data file $printer.tab.xml is not a table data file; the user's own printer.t is used"},
      {"authoritative, without", "SiteTables=authoritative\n", false, 1006 % 256, "",
       "Site table not used: the data file $printer.tab.xml is not a table data file; the user has no printer.t"},
      {"copied, for a fresh user", "", false, 1006 % 256, "",
       "Cannot create the table printer.t: the site's copy cannot be used (the data file $printer.tab.xml is not a "
       "table data file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(home_.data_dir());
    std::filesystem::remove_all(site());
    settings(c.settings);
    demo_tables(site(), "DAT:site.zpl");
    bmtest::write_file(site() + "/printer.tab.xml", "<html>not found</html>");
    if (c.own) demo_tables(home_.data_dir(), "DAT:own.zpl");
    bmtest::RunResult r = job();
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err << log();
    if (*c.output) {
      EXPECT_NE(data(c.output).find(kLabel), std::string::npos) << log();
    }
    std::string line = c.log;
    line.replace(line.find('$'), 1, site() + "/");
    EXPECT_NE(log().find(line), std::string::npos) << log();
    EXPECT_EQ(data("site.zpl"), "<missing>");
  }
}

}  // namespace
