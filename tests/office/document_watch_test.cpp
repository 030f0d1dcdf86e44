// The watch through the office's lock file, the document saved in another format, the
// office's restart, and copies that wait until the office has written the file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "office/office_watch.h"
#include "platform/process.h"
#include "platform/system.h"
#include "tests/support/test_support.h"

using namespace office;

namespace {
void set_mtime(const std::string& path, time_t seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A script under a name of its own, so that the process lists see it by that name.
std::string script(const bmtest::TempDir& dir, const std::string& name, const std::string& body) {
  std::string path = dir / name;
  bmtest::write_file(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

struct Folders {
  Folders() {
    bmtest::make_dirs(dir / "src");
    bmtest::make_dirs(dir / "export");
    w.document = dir / "src/Offert \xc3\xa5\xc3\xa4\xc3\xb6.docx";
    w.exported = dir / "export/Offert \xc3\xa5\xc3\xa4\xc3\xb6.docx";
    w.poll_ms = 10;
    w.lock_wait_ms = 400;
    w.lock_gap_ms = 300;
    w.settle_ms = 50;
    bmtest::write_file(w.document, "v0");
    set_mtime(w.document, 1796000000);
    w.reference = office_lookup(w.document);
  }
  std::string lock() const { return dir / "src/.~lock.Offert \xc3\xa5\xc3\xa4\xc3\xb6.docx#"; }
  bmtest::TempDir dir;
  OfficeWatch w;
};

TEST(OfficeFolderLook, OtherFormatsAndLocksOfTheSameBaseName) {
  bmtest::TempDir dir;
  for (const char* name :
       {"Offert.docx", "Offert.odt", "Offert.pdf", "Offert.v2.odt", "Offerter.odt", "f_1a2.docx", ".~lock.Offert.docx#",
        ".~lock.Offert.odt#", ".~lock.Offert.v2.odt#", ".~lock.Other.odt#", ".Offert.odt.123.part", "lu1234.tmp"})
    bmtest::write_file(dir / name, "x");
  bmtest::make_dirs(dir / "Offert.d");
  OfficeFolderLook look = office_look(dir.path() + "/", "Offert.docx");
  EXPECT_EQ(look.others, (std::vector<std::string>{"Offert.odt", "Offert.pdf"}));
  EXPECT_EQ(look.locks, (std::vector<std::string>{dir / ".~lock.Offert.docx#", dir / ".~lock.Offert.odt#"}));
  EXPECT_EQ(office_lock_path(dir.path(), "Offert.docx"), dir / ".~lock.Offert.docx#");
  EXPECT_TRUE(office_look(dir / "gone/", "Offert.docx").others.empty());
}

TEST(OfficeCopyWhole, ReplacesTheTargetOnlyWithAFinishedFile) {
  bmtest::TempDir dir;
  std::string from = dir / "doc.docx", to = dir / "copy.docx";
  bmtest::write_file(to, "old");
  bmtest::write_file(from, "just written");
  EXPECT_EQ(office_copy_whole(from, to, 5000), OfficeCopy::Moving);
  EXPECT_EQ(bmtest::read_file(to), "old");
  EXPECT_EQ(office_copy_whole(from, to, 0), OfficeCopy::Copied);
  EXPECT_EQ(bmtest::read_file(to), "just written");
  set_mtime(from, 1796000000);
  bmtest::write_file(from, "older");
  set_mtime(from, 1796000000);
  EXPECT_EQ(office_copy_whole(from, to, 5000), OfficeCopy::Copied);
  EXPECT_EQ(office_copy_whole(dir / "missing", to, 0), OfficeCopy::Failed);
  EXPECT_EQ(office_copy_whole(from, dir / "no folder/copy.docx", 0), OfficeCopy::Failed);
  EXPECT_EQ(bmtest::read_file(to), "older");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no part file left
}

TEST(OfficeChangeCheck, TheDocumentSavedInAnotherFormatIsExportedWithItsMetadata) {
  Folders f;
  std::string odt = f.dir / "src/Offert \xc3\xa5\xc3\xa4\xc3\xb6.odt";
  std::string pdf = f.dir / "src/Offert \xc3\xa5\xc3\xa4\xc3\xb6.pdf";
  bmtest::write_file(pdf, "an older print, untouched");
  set_mtime(pdf, 1796000000);
  bmtest::write_file(f.w.exported + "_metadata", "https://erp.example/up\n");
  office_note_others(f.w);
  bmtest::write_file(odt, "saved as ODF");
  set_mtime(odt, 1796000100);
  office_change_check(f.w, true);
  EXPECT_EQ(f.w.copies, 1);
  EXPECT_EQ(bmtest::read_file(f.dir / "export/Offert \xc3\xa5\xc3\xa4\xc3\xb6.odt"), "saved as ODF");
  EXPECT_EQ(bmtest::read_file(f.dir / "export/Offert \xc3\xa5\xc3\xa4\xc3\xb6.odt_metadata"),
            "https://erp.example/up\n");
  EXPECT_FALSE(bmtest::file_exists(f.dir / "export/Offert \xc3\xa5\xc3\xa4\xc3\xb6.pdf"));
  EXPECT_FALSE(bmtest::file_exists(f.w.exported));  // the document itself was not saved
  // Saved again: copied again; an unchanged file is not.
  bmtest::write_file(odt, "saved again");
  set_mtime(odt, 1796000200);
  office_change_check(f.w, true);
  office_change_check(f.w, true);
  EXPECT_EQ(f.w.copies, 2);
  EXPECT_EQ(bmtest::read_file(f.dir / "export/Offert \xc3\xa5\xc3\xa4\xc3\xb6.odt"), "saved again");
  // A change seen without a copy waits for the final copy.
  set_mtime(odt, 1796000300);
  office_change_check(f.w, false);
  EXPECT_EQ(f.w.copies, 2);
  office_final_copy(f.w);
  EXPECT_EQ(f.w.copies, 3);
}

// An office that ran before this run: its process is not ours, so its lock file tells how
// long the document is open. The script plays that office and its user.
TEST(OfficeWatch, AnOfficeThatRanBeforeIsWatchedThroughTheLockFile) {
  bmtest::TempDir bin;
  // Named after this test process, so that another run of the tests at the same moment does
  // not play its office.
  const std::string name = "bmoff" + std::to_string(getpid());
  std::string app = script(bin, name, "while :; do sleep 0.05; done");
  struct Case {
    const char* name;
    std::string user;
    bool office_runs, watched;
    int copies;
    const char* exported;
  } cases[] = {
      {"opened, saved twice with the lock made anew around each save, closed",
       "sleep 0.1; : > \"$L\"; sleep 0.2; printf v1 > \"$D\"; sleep 0.3; rm \"$L\"; sleep 0.1; : > \"$L\"; "
       "printf v2 > \"$D\"; sleep 0.3; rm \"$L\"",
       true, true, 2, "v2"},
      {"a save in the moment it is closed", "sleep 0.1; : > \"$L\"; sleep 0.2; printf v1 > \"$D\"; rm \"$L\"", true,
       true, 1, "v1"},
      {"never opened", "sleep 0.1", true, false, 0, nullptr},
      {"a lock left behind by an office that crashed", ": > \"$L\"; sleep 0.2; printf v1 > \"$D\"", false, false, 0,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    int office = 0;
    if (c.office_runs) {
      ASSERT_TRUE(platform::process_start({app}, platform::ShowMode::kShowHidden, &office));
    }
    if (c.office_runs) bmtest::wait_until([&] { return !office_list_processes(name).empty(); }, 1000, 5);
    int user = 0;
    ASSERT_TRUE(
        platform::process_start({"/bin/sh", "-c", "L=\"$1\"; D=\"$2\"; " + c.user, "sh", f.lock(), f.w.document},
                                platform::ShowMode::kShowHidden, &user));
    // The office's process ran before the run, so it is in the pre-list.
    OfficeRunProcesses processes(name, {}, office_list_processes(name));
    uint32_t start = platform::tick_count();
    EXPECT_EQ(office_watch(processes, f.w), c.watched);
    uint32_t took = platform::tick_count() - start;
    office_final_copy(f.w);
    EXPECT_EQ(f.w.copies, c.copies);
    if (c.exported)
      EXPECT_EQ(bmtest::read_file(f.w.exported), c.exported);
    else
      EXPECT_FALSE(bmtest::file_exists(f.w.exported));
    EXPECT_LT(took, 3000u);
    EXPECT_FALSE(processes.application_seen());
    platform::process_wait(user, 3000);
    if (office) {
      kill(office, SIGKILL);
      platform::process_wait(office, 2000);
    }
  }
}

// On a fresh profile the office's first application process ends at once and its launcher
// starts the one that stays; the watch follows it and ends with the launcher.
TEST(OfficeWatch, TheOfficeRestartingItselfIsFollowed) {
  bmtest::TempDir bin;
  Folders f;
  script(bin, "bmoffapp2", "[ \"$1\" = first ] && exit 81\nsleep 0.5; printf saved > \"$2\"; sleep 0.3");
  std::string launcher = script(bin, "bmofflaunch2",
                                "\"$(dirname \"$0\")/bmoffapp2\" first \"$1\"; sleep 0.1\n"
                                "\"$(dirname \"$0\")/bmoffapp2\" again \"$1\"");
  int pid = 0;
  OfficeRunProcesses processes("bmoffapp2", {"bmofflaunch2"}, office_list_processes("bmoffapp2"));
  ASSERT_TRUE(platform::process_start({launcher, f.w.document}, platform::ShowMode::kShowHidden, &pid));
  bmtest::wait_until([] { return !office_list_processes("bmofflaunch2").empty(); }, 1000, 5);
  EXPECT_TRUE(office_watch(processes, f.w));
  EXPECT_TRUE(processes.application_seen());
  EXPECT_TRUE(platform::process_wait(pid, 2000));
  office_final_copy(f.w);
  EXPECT_EQ(f.w.copies, 1);
  EXPECT_EQ(bmtest::read_file(f.w.exported), "saved");
}
}  // namespace
