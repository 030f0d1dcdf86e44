// bmtool site as a program: the demo installation exported into a site folder that passes
// the check, passwords left out, and a check that names each broken reference or unreadable
// file and ends with status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/test_support.h"

namespace {
namespace fs = std::filesystem;
// Runs bmtool's site commands against the demo tables and compares exit status, both output
// streams and the files on disk. The tests follow one path: the demo tables fill the data
// directory of a fresh home, an export turns them into a folder named site, and the check then
// judges that folder, as exported or after a change. The check tests therefore depend on a working
// export and assert it first. A folder in order is reported on standard output, while problems and
// notes go to the error output.
const std::string kDemo = std::string(BM_SOURCE_DIR) + "/demo/";
// Names without extension, because a table is a pair of files, NAME.t and NAME.tab.xml. The
// export's message in the first test spells out the same names in this order, so the two change
// together.
const char* kSiteTables[] = {"users", "wkst", "printer", "paper", "tovprop", "tovsetup", "vxpodma"};

// Each call is a process of its own, so an export and a later check share nothing but the files in
// the home.
bmtest::RunResult tool(const bmtest::FreshHome& home, const std::vector<std::string>& args) {
  return bmtest::run(bmtest::program_path("bmtool"), args, home.options());
}

// The demo installation as a configured workstation's data directory.
void demo_data(const bmtest::FreshHome& home) { bmtest::install_demo_tables(home.data_dir()); }

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. A failed
// stat gives -1, which equals no mode, so a missing file fails the comparison.
int mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Changes the first match only. The default-user case below relies on that, since anna's record
// names the workstation DEMO as well. Text that is not found fails the test here, so a changed
// demo table cannot turn a case into one that alters nothing. The assertion leaves only this
// helper; the calling test runs on.
void replace(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = bmtest::read_file(path);
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << path;
  bmtest::write_file(path, text.replace(at, from.size(), to));
}
}  // namespace

TEST(BmtoolSite, TheDemoInstallationExportsIntoAFolderThatPassesTheCheck) {
  bmtest::FreshHome home;
  demo_data(home);
  const std::string site = home.home() + "/site";
  bmtest::RunResult r = tool(home, {"site", "export", site});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "exported into " + site + "/: users.t, wkst.t, printer.t, paper.t, tovprop.t, tovsetup.t, vxpodma.t\n");
  // The modes are compared exactly, because the folder is meant for other users: the check refuses
  // a folder of mode 0700 and a data file of mode 0600, as the cases further down show.
  EXPECT_EQ(mode(site), 0755);
  for (const char* t : kSiteTables) {
    SCOPED_TRACE(t);
    const std::string base = site + "/" + t;
    // The description must equal the demo's byte for byte. The data file has only its mode
    // compared here, as the export may leave values out of it.
    EXPECT_EQ(bmtest::read_file(base + ".t"), bmtest::read_file(kDemo + t + ".t"));
    EXPECT_EQ(mode(base + ".t"), 0644);
    EXPECT_EQ(mode(base + ".tab.xml"), 0644);
  }
  // The printer keeps its logical path, not one resolved inside the exporting user's home.
  EXPECT_NE(bmtest::read_file(site + "/printer.tab.xml").find("<UNIT>DAT:shipping.zpl</UNIT>"), std::string::npos);
  // The reply queue is each user's own and never exported.
  EXPECT_FALSE(bmtest::file_exists(site + "/replyq.t"));

  r = tool(home, {"site", "check", site});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The check lists the tables alphabetically, unlike the export, which begins with users.t.
  EXPECT_EQ(r.out, "the site folder " + site +
                       "/ is in order: paper.t (3), printer.t (3), tovprop.t (1), tovsetup.t (1), users.t (3), "
                       "vxpodma.t (1), wkst.t (2)\n");
  // Notes go to the error output too, so an empty one rules out both problems and notes.
  EXPECT_EQ(r.err, "");
}

TEST(BmtoolSite, ExportLeavesThePasswordsOutAndNeverWritesIntoTheDataDirectory) {
  bmtest::FreshHome home;
  demo_data(home);
  // The two edits cover both forms of a stored password, one with the BMP1 prefix and one in plain
  // text. Both must stay out of the folder.
  replace(home.data("users.tab.xml"), "<ID>anna</ID>", "<ID>anna</ID><PASSWORD>BMP1:c2VhbGVk</PASSWORD>");
  replace(home.data("tovsetup.tab.xml"), "<PASSWORD></PASSWORD>", "<PASSWORD>plain</PASSWORD>");
  // Read after the edit, so the comparisons below show that the user's own table still holds its
  // password.
  const std::string before = bmtest::read_file(home.data("users.tab.xml"));
  const std::string site = home.home() + "/site";
  bmtest::RunResult r = tool(home, {"site", "export", site});
  // Leaving a password out is reported on the error output but does not make the export fail.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("users.t: the password of the user 'anna' is left out"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("tovsetup.t: the password of the default connection is left out"), std::string::npos) << r.err;
  // The search includes the start of the value, so an empty PASSWORD element in the exported file
  // would still pass.
  EXPECT_EQ(bmtest::read_file(site + "/users.tab.xml").find("PASSWORD>BMP1"), std::string::npos);
  EXPECT_EQ(bmtest::read_file(site + "/tovsetup.tab.xml").find("plain"), std::string::npos);
  EXPECT_EQ(bmtest::read_file(home.data("users.tab.xml")), before);

  // Exporting onto the source would strip the passwords from the user's own tables, so the command
  // must refuse before it writes anything.
  r = tool(home, {"site", "export", home.data_dir()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the site folder cannot be the data directory itself"), std::string::npos) << r.err;
  EXPECT_EQ(bmtest::read_file(home.data("users.tab.xml")), before);
}

TEST(BmtoolSite, TheCheckNamesEveryProblemAndFails) {
  // Each case damages a good folder in one way and names one complete line of the error output.
  // The problems field is the total the check must count, 1 unless a case says otherwise.
  struct Case {
    const char* label;
    std::function<void(const std::string& site)> spoil;
    std::string message;  // a line of the error output; "$" stands for the folder
    int problems = 1;
  } cases[] = {
      {"a workstation names a missing printer",
       [](const std::string& s) { replace(s + "/wkst.tab.xml", "<PR1>ZEBRA2</PR1>", "<PR1>NOSUCH</PR1>"); },
       "bmtool: wkst.t: the workstation 'SHIPPING', medium 1, names the printer 'NOSUCH', which printer.t does not "
       "define"},
      {"a workstation names a missing paper",
       [](const std::string& s) { replace(s + "/wkst.tab.xml", "<PP2>A4MM</PP2>", "<PP2>A3</PP2>"); },
       "bmtool: wkst.t: the workstation 'DEMO', medium 2, names the paper 'A3', which paper.t does not define"},
      {"a medium without a printer",
       [](const std::string& s) { replace(s + "/wkst.tab.xml", "<PR1>ZEBRA2</PR1>", ""); },
       "bmtool: wkst.t: the workstation 'SHIPPING', medium 1, names no printer"},
      {"a user names a missing workstation",
       [](const std::string& s) { replace(s + "/users.tab.xml", "<WORKST>SHIPPING</WORKST>", "<WORKST>DOCK</WORKST>"); },
       "bmtool: users.t: the user 'bo' names the workstation 'DOCK', which wkst.t does not define"},
      {"the default user names no workstation",
       [](const std::string& s) { replace(s + "/users.tab.xml", "<WORKST>DEMO</WORKST>", ""); },
       "bmtool: users.t: the default user names no workstation"},
      {"the folder has no wkst.t",
       [](const std::string& s) {
         // The users anna and bo and the default user each name a workstation, so one missing
         // table counts as 3 problems. Only anna's line is looked for.
         fs::remove(s + "/wkst.t");
         fs::remove(s + "/wkst.tab.xml");
       },
       "bmtool: users.t: the user 'anna' names the workstation 'DEMO', but the folder has no wkst.t", 3},
      {"a description without fields", [](const std::string& s) { bmtest::write_file(s + "/paper.t", "paper\n"); },
       "bmtool: the description $paper.t defines no fields"},
      {"a data file that is no table data",
       [](const std::string& s) { bmtest::write_file(s + "/printer.tab.xml", "<html>error</html>"); },
       "bmtool: the data file $printer.tab.xml is not a table data file"},
      {"a password protected for the administrator",
       [](const std::string& s) {
         // The password is put in after the export, because the export itself would have left it
         // out.
         replace(s + "/users.tab.xml", "<ID>bo</ID>", "<ID>bo</ID><PASSWORD>BMP1:c2VhbGVk</PASSWORD>");
       },
       "bmtool: users.t: the password of the user 'bo' is protected for the user who stored it; no other user can "
       "read it"},
      {"a file other users cannot read", [](const std::string& s) { fs::permissions(s + "/paper.tab.xml", fs::perms::owner_read | fs::perms::owner_write); },
       "bmtool: $paper.tab.xml cannot be read by the other users (mode 0600)"},
      {"a folder other users cannot enter", [](const std::string& s) { fs::permissions(s, fs::perms::owner_all); },
       "bmtool: the folder $ cannot be entered by the other users (mode 0700)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new home for every case keeps the damage of one from adding to the problem count of the
    // next.
    bmtest::FreshHome home;
    demo_data(home);
    const std::string site = home.home() + "/site";
    ASSERT_EQ(tool(home, {"site", "export", site}).exit_code, 0);
    c.spoil(site);
    bmtest::RunResult r = tool(home, {"site", "check", site});
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    std::string message = c.message;
    // The marker takes the folder with its closing slash: for a site of /h/site, "$paper.t"
    // becomes "/h/site/paper.t". Messages without a marker stay as they are.
    if (size_t at = message.find('$'); at != std::string::npos) message.replace(at, 1, site + "/");
    // The added line end makes the match reach the end of the line, so a message with further
    // words after it fails.
    EXPECT_NE(r.err.find(message + "\n"), std::string::npos) << r.err;
    // The total shows that the damage caused no further reports. The wording follows the number:
    // "1 problem", but "3 problems".
    EXPECT_NE(r.err.find("bmtool: the site folder " + site + "/ has " + std::to_string(c.problems) +
                         (c.problems == 1 ? " problem\n" : " problems\n")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(BmtoolSite, TheCheckNotesWhatTheProgramDoesNotReadAndRefusesNothingToCheck) {
  bmtest::FreshHome home;
  demo_data(home);
  const std::string site = home.home() + "/site";
  ASSERT_EQ(tool(home, {"site", "export", site}).exit_code, 0);
  fs::copy_file(kDemo + "replyq.t", site + "/replyq.t");
  // This text is no table description either, yet the check passes, whereas the same kind of
  // content in paper.t is a problem. The file's name decides.
  bmtest::write_file(site + "/notes.t", "a file of the administrator\n");
  bmtest::RunResult r = tool(home, {"site", "check", site});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("note: notes.t is no configuration table; the program does not read it from a site folder"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("note: replyq.t is each user's own reply queue"), std::string::npos) << r.err;

  const std::string empty = home.home() + "/empty";
  bmtest::make_dirs(empty);
  // Sets mode 0755 explicitly, so that the case reaches the missing tables and does not stop at a
  // folder others cannot enter.
  fs::permissions(empty, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  // Status 1 means that the folder could not be accepted, 2 that the command line was wrong.
  // Messages are matched as parts of the error output, so the usage cases compare only one line of
  // it.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } cases[] = {
      {{"site", "check", home.home() + "/nowhere"}, 1, "bmtool: there is no folder " + home.home() + "/nowhere/\n"},
      {{"site", "check", home.data_dir() + "/_none"}, 1, "bmtool: there is no folder"},
      {{"site", "check", empty}, 1, "bmtool: the site folder " + empty + "/ holds no configuration table\n"},
      {{"site"}, 2, "usage: bmtool [--dir DIR] site export FOLDER\n"},
      {{"site", "export"}, 2, "usage: bmtool [--dir DIR] site export FOLDER\n"},
      {{"site", "mend", site}, 2, "bmtool: unknown site command 'mend'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    r = tool(home, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
