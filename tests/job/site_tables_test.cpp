// The site's configuration tables: read from the installation's site folder under their bare
// names, copied into a data directory that lacks them, authoritative when the installation
// says so (read-only, saves refused), and a broken site table that never goes unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/install_settings.h"
#include "app/logical_dirs.h"
#include "job/config_tables.h"
#include "job/config_tables_site.h"
#include "job/first_start.h"
#include "job/target_resolution.h"
#include "store/table.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;
using namespace job;

namespace {
const std::string kDemo = std::string(BM_SOURCE_DIR) + "/demo/";

std::string tabledata(const std::string& name, const std::string& records) {
  int n = 0;
  for (size_t p = records.find("<record>"); p != std::string::npos; p = records.find("<record>", p + 1)) ++n;
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"" + name + "\" recordcount=\"" +
         std::to_string(n) + "\">\n" + records + "</tabledata>";
}

// A table of the demo installation's description with these records, in folder.
void put_table(const std::string& folder, const std::string& name, const std::string& records) {
  bmtest::make_dirs(folder);
  bmtest::write_file(folder + "/" + name + ".t", bmtest::read_file(kDemo + name + ".t"));
  bmtest::write_file(folder + "/" + name + ".tab.xml", tabledata(name, records));
}

std::string printer(const std::string& name, const std::string& unit) {
  return "<record><NAME>" + name + "</NAME><TYPE>1</TYPE><PRTYPE>4</PRTYPE><PASSTHRU>1</PASSTHRU><UNIT>" + unit +
         "</UNIT></record>\n";
}

// The printer the job start resolves for the default user on its workstation.
std::string resolved_printer() {
  OutputTarget target;
  return resolve_target("", "zpl", "T", "", "", target) == ResolveResult::kResolveOk ? target.printer : "<none>";
}

// A context whose data directory is ctx and whose site folder is ctx/tables/.
class SiteTables : public ::testing::Test {
 protected:
  void TearDown() override { install_setting_override(kSiteTablesSetting, ""); }
  std::string site() const { return ctx / "tables"; }
  // One workstation W1 with printer P on paper TLA1, the default user at it, in folder.
  void installation(const std::string& folder, const std::string& unit) {
    put_table(folder, "users", "<record><WORKST>W1</WORKST></record>\n");
    put_table(folder, "wkst", "<record><ID>W1</ID><OT1>T</OT1><PR1>P</PR1><PP1>TLA1</PP1></record>\n");
    put_table(folder, "printer", printer("P", unit));
    put_table(folder, "paper", "<record><NAME>TLA1</NAME><TYPE>T</TYPE></record>\n");
  }
  std::string log() const { return bmtest::file_exists(ctx / "plog.txt") ? bmtest::read_file(ctx / "plog.txt") : ""; }
  bmtest::ScopedContext ctx;
};

TEST_F(SiteTables, ASiteTableIsReadUnderItsBareNameAndTheDataDirectoryStaysPut) {
  installation(site(), "DAT:site.zpl");
  const std::string data_dir = ld_get(LogicalDir::kDirDAT);
  std::string problem = "unset";
  TableHandle t = site_table_read(site() + "/", "printer.t", &problem);
  ASSERT_NE(t, nullptr) << problem;
  EXPECT_EQ(problem, "");
  EXPECT_EQ(tb_find("printer.t"), t);
  EXPECT_EQ(tb_used(t), 1);
  EXPECT_EQ(ld_get(LogicalDir::kDirDAT), data_dir);
  // A save (of a table not marked read-only) goes to the data directory, never the site's.
  const std::string site_bytes = bmtest::read_file(site() + "/printer.tab.xml");
  ASSERT_EQ(tb_save(t), 0);
  EXPECT_TRUE(bmtest::file_exists(ctx / "printer.tab.xml"));
  EXPECT_EQ(bmtest::read_file(site() + "/printer.tab.xml"), site_bytes);
  tb_close(t);
}

TEST_F(SiteTables, WhatMakesASiteTableUnusableIsNamed) {
  struct Case {
    const char* label;
    std::function<void(const std::string& folder)> spoil;  // folder ends with "/"
    std::string problem;                                    // after the folder
  } cases[] = {
      {"a description without fields",
       [](const std::string& f) { bmtest::write_file(f + "printer.t", "not a description\n"); },
       "the description $printer.t defines no fields"},
      {"a description that cannot be read",
       [](const std::string& f) {
         std::filesystem::remove(f + "printer.t");
         bmtest::make_dirs(f + "printer.t");
       },
       "the description $printer.t cannot be read"},
      {"a data file that is no table data",
       [](const std::string& f) { bmtest::write_file(f + "printer.tab.xml", "<html>an error page</html>"); },
       "the data file $printer.tab.xml is not a table data file"},
      {"a data file that cannot be read",
       [](const std::string& f) {
         std::filesystem::remove(f + "printer.tab.xml");
         bmtest::make_dirs(f + "printer.tab.xml");
       },
       "the data file $printer.tab.xml is not a table data file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    installation(site(), "DAT:site.zpl");
    const std::string folder = site() + "/";
    c.spoil(folder);
    std::string problem;
    EXPECT_EQ(site_table_read(folder, "printer.t", &problem), nullptr);
    std::string expected = c.problem;
    expected.replace(expected.find('$'), 1, folder);
    EXPECT_EQ(problem, expected);
    EXPECT_EQ(tb_find("printer.t"), nullptr);
    std::filesystem::remove_all(site());
  }
}

TEST_F(SiteTables, AFreshDataDirectoryTakesTheSiteTablesAndKeepsItsOwn) {
  installation(site(), "DAT:site.zpl");
  put_table(site(), "replyq", "<record><WID>W1</WID><ID>7</ID></record>\n");
  // The data directory has its own paper table already.
  put_table(ctx.dir(), "paper", "<record><NAME>OWN</NAME></record>\n");
  const std::string own_paper = bmtest::read_file(ctx / "paper.tab.xml");

  EXPECT_TRUE(first_start_create_tables({kDemo}, {site() + "/", false}).empty());
  for (const char* name : {"users", "wkst", "printer"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(bmtest::read_file(ctx / (std::string(name) + ".t")), bmtest::read_file(site() + "/" + name + ".t"));
    EXPECT_EQ(bmtest::read_file(ctx / (std::string(name) + ".tab.xml")),
              bmtest::read_file(site() + "/" + name + ".tab.xml"));
    EXPECT_NE(log().find("Configuration table " + std::string(name) + ".t taken from the site folder " + site() + "/"),
              std::string::npos)
        << log();
  }
  EXPECT_EQ(bmtest::read_file(ctx / "paper.tab.xml"), own_paper);
  // The reply queue stays the user's own: made empty, never the site's.
  EXPECT_EQ(bmtest::read_file(ctx / "replyq.tab.xml").find("<WID>"), std::string::npos);
  // A table the site does not hold is made from the installed descriptions.
  EXPECT_TRUE(bmtest::file_exists(ctx / "vxpodma.t"));
  config_load_definitions();
  config_open_tables();
  EXPECT_EQ(resolved_printer(), "P");
  EXPECT_FALSE(config_table_read_only(tb_find("printer.t")));
}

TEST_F(SiteTables, TheSiteFolderItselfGetsNoTablesMade) {
  put_table(site(), "printer", printer("P", "DAT:site.zpl"));
  ld_set(LogicalDir::kDirDAT, site());
  EXPECT_TRUE(first_start_create_tables({kDemo}, {site() + "/", false}).empty());
  EXPECT_FALSE(bmtest::file_exists(site() + "/users.t"));
  EXPECT_FALSE(bmtest::file_exists(site() + "/replyq.t"));
}

TEST_F(SiteTables, ABrokenSiteTableIsNotReplacedByAnEmptyOne) {
  installation(site(), "DAT:site.zpl");
  bmtest::write_file(site() + "/printer.tab.xml", "garbage");
  std::vector<std::string> failed = first_start_create_tables({kDemo}, {site() + "/", false});
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], "printer.t: the site's copy cannot be used (the data file " + site() +
                           "/printer.tab.xml is not a table data file)");
  EXPECT_FALSE(bmtest::file_exists(ctx / "printer.t"));
  EXPECT_FALSE(bmtest::file_exists(ctx / "printer.tab.xml"));
  // Mended, the next start takes it.
  installation(site(), "DAT:site.zpl");
  EXPECT_TRUE(first_start_create_tables({kDemo}, {site() + "/", false}).empty());
  EXPECT_EQ(bmtest::read_file(ctx / "printer.tab.xml"), bmtest::read_file(site() + "/printer.tab.xml"));
}

TEST_F(SiteTables, AuthoritativeSiteTablesAreReadAtEveryStartAndNeverSaved) {
  installation(site(), "DAT:site.zpl");
  installation(ctx.dir(), "DAT:own.zpl");
  put_table(ctx.dir(), "printer", printer("P", "DAT:own.zpl") + printer("OWN2", "DAT:own2.zpl"));
  install_setting_override(kSiteTablesSetting, kSiteTablesAuthoritative);
  const std::string own = bmtest::read_file(ctx / "printer.tab.xml");

  // Nothing of the site is copied: it is read where it lies.
  EXPECT_TRUE(first_start_create_tables({kDemo}, {site() + "/", true}).empty());
  EXPECT_EQ(bmtest::read_file(ctx / "printer.tab.xml"), own);
  config_load_definitions();
  config_open_tables();
  TableHandle printers = tb_find("printer.t");
  ASSERT_NE(printers, nullptr);
  EXPECT_EQ(tb_used(printers), 1);  // the site's one printer, not the user's two
  EXPECT_TRUE(config_table_read_only(printers));
  EXPECT_EQ(config_read_only_site_folder(), site() + "/");
  // A save is refused and writes nowhere.
  const std::string site_bytes = bmtest::read_file(site() + "/printer.tab.xml");
  EXPECT_EQ(tb_first(printers), TbResult::kOk);
  tb_set(printers, "UNIT", "DAT:changed.zpl");
  EXPECT_EQ(tb_store(printers), TbResult::kOk);
  EXPECT_EQ(tb_save(printers), 1);
  EXPECT_EQ(bmtest::read_file(site() + "/printer.tab.xml"), site_bytes);
  EXPECT_EQ(bmtest::read_file(ctx / "printer.tab.xml"), own);
  // The user's own tables of the same names are not read-only when the site lacks them.
  EXPECT_FALSE(config_table_read_only(tb_find("replyq.t")));
}

TEST_F(SiteTables, AnUnreadableAuthoritativeTableFallsBackToTheUsersOwnAndIsLoggedOnce) {
  struct Case {
    const char* label;
    bool own;             // the user has tables of his own
    const char* printer;  // what the default user then prints on
    const char* log_end;
  } cases[] = {
      {"with the user's own tables", true, "OWN", "; the user's own printer.t is used"},
      {"without", false, "<none>", "; the user has no printer.t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext fresh;
    install_setting_override(kSiteTablesSetting, kSiteTablesAuthoritative);
    const std::string folder = fresh / "tables";
    put_table(folder, "users", "<record><WORKST>W1</WORKST></record>\n");
    put_table(folder, "wkst", "<record><ID>W1</ID><OT1>T</OT1><PR1>OWN</PR1><PP1>TLA1</PP1></record>\n");
    put_table(folder, "paper", "<record><NAME>TLA1</NAME><TYPE>T</TYPE></record>\n");
    bmtest::write_file(folder + "/printer.t", bmtest::read_file(kDemo + "printer.t"));
    bmtest::write_file(folder + "/printer.tab.xml", "<?xml version=\"1.0\"?><notatable/>");
    if (c.own) put_table(fresh.dir(), "printer", printer("OWN", "DAT:own.zpl"));
    config_load_definitions();
    config_open_tables();
    EXPECT_EQ(resolved_printer(), c.printer);
    std::string log = bmtest::read_file(fresh / "plog.txt");
    const std::string line = "Site table not used: the data file " + folder + "/printer.tab.xml is not a table data file" +
                             c.log_end;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged more than once: " << log;
    install_setting_override(kSiteTablesSetting, "");
  }
}

TEST_F(SiteTables, TheModeComesFromTheInstallationSetting) {
  struct Case {
    const char* value;
    SiteMode mode;
    bool logged;
  } cases[] = {
      {"", SiteMode::kCopy, false},
      {"copy", SiteMode::kCopy, false},
      {"authoritative", SiteMode::kAuthoritative, false},
      {"Authoritative!", SiteMode::kCopy, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    bmtest::ScopedContext fresh;
    install_setting_override(kSiteTablesSetting, c.value);
    EXPECT_EQ(site_mode(), c.mode);
    EXPECT_EQ(site_mode(), c.mode);
    std::string log = bmtest::file_exists(fresh / "plog.txt") ? bmtest::read_file(fresh / "plog.txt") : "";
    EXPECT_EQ(log.find("Unknown value of SiteTables") != std::string::npos, c.logged) << log;
    install_setting_override(kSiteTablesSetting, "");
  }
}

}  // namespace
