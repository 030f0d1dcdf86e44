// The change check and the export copies, driven by the document file's last-write time,
// and the watch loop over a real process that saves the document.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "office/office_watch.h"
#include "platform/process.h"
#include "tests/support/test_support.h"

using namespace office;

namespace {
void set_mtime(const std::string& path, time_t seconds, long nanoseconds) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct Folders {
  Folders() {
    bmtest::make_dirs(dir / "src");
    bmtest::make_dirs(dir / "export");
    w.document = dir / "src/a.docx";
    w.exported = dir / "export/a.docx";
  }
  bmtest::TempDir dir;
  OfficeWatch w;
};

TEST(OfficeChangeCheck, LastWriteTimesDecide) {
  const time_t t = 1796000000;  // a mid-month moment
  struct Case {
    const char* name;
    bool exists;
    time_t seconds;
    long nanoseconds;
    bool copied;
  } cases[] = {
      {"unchanged", true, t, 500, false},
      {"one second later", true, t + 1, 500, true},
      {"within the same second", true, t, 900000000, true},
      {"an earlier time", true, t - 3600, 500, true},
      {"exactly 31 days later, to the second", true, t + 31 * 86400, 500, true},
      {"document gone", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    bmtest::write_file(f.w.document, "first");
    set_mtime(f.w.document, t, 500);
    f.w.reference = office_lookup(f.w.document);
    ASSERT_TRUE(f.w.reference.found);
    bmtest::write_file(f.w.document, "saved");
    set_mtime(f.w.document, c.seconds, c.nanoseconds);
    if (!c.exists) std::filesystem::remove(f.w.document);
    office_change_check(f.w, true);
    EXPECT_EQ(f.w.copies, c.copied ? 1 : 0);
    EXPECT_FALSE(f.w.changed);
    EXPECT_EQ(bmtest::file_exists(f.w.exported), c.copied);
    if (!c.copied) continue;
    EXPECT_EQ(bmtest::read_file(f.w.exported), "saved");
    // The copy made the new time the reference: the next check finds nothing new.
    office_change_check(f.w, true);
    EXPECT_EQ(f.w.copies, 1);
  }
}

TEST(OfficeChangeCheck, WithoutCopyTheChangeWaitsForTheFinalCopy) {
  Folders f;
  bmtest::write_file(f.w.exported, "old export");
  bmtest::write_file(f.w.document, "v1");
  set_mtime(f.w.document, 1796000000, 0);
  f.w.reference = office_lookup(f.w.document);
  set_mtime(f.w.document, 1796000005, 0);
  office_change_check(f.w, false);
  EXPECT_TRUE(f.w.changed);
  EXPECT_EQ(bmtest::read_file(f.w.exported), "old export");
  office_final_copy(f.w);
  EXPECT_FALSE(f.w.changed);
  EXPECT_EQ(bmtest::read_file(f.w.exported), "v1");  // overwritten
  // Only the document remains beside the copy: no part file is left over.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir / "export"), {}), 1);
}

TEST(OfficeChangeCheck, AFailedCopyIsNotRetriedUntilTheNextChange) {
  Folders f;
  f.w.exported = f.dir / "missing folder/a.docx";
  bmtest::write_file(f.w.document, "v1");
  f.w.reference = office_lookup(f.w.document);
  set_mtime(f.w.document, 1796000005, 0);
  office_change_check(f.w, true);
  EXPECT_EQ(f.w.copies, 0);
  EXPECT_FALSE(f.w.changed);
  EXPECT_TRUE(office_entry_changed({true, 0, 0}, office_lookup(f.w.document)) &&
              !office_entry_changed(f.w.reference, office_lookup(f.w.document)));
}

// A process that plays the user: the script's saves land at set moments of the watch.
TEST(OfficeWatch, CopiesAfterEachCheckPeriodAndOnceMoreAtTheEnd) {
  // With a 10 ms poll a check comes every 12 passes, about every 0.12 s or a little more.
  struct Case {
    const char* name;
    const char* script;
    int copies;
    const char* exported;
    int poll_ms = 10;
  } cases[] = {
      // A longer period here, so that no check can fall between the two saves.
      {"two saves in one period give one copy", "sleep 0.3; printf v1 > \"$1\"; printf v2 > \"$1\"; sleep 1", 1, "v2",
       50},
      {"saves in two periods give two copies",
       "sleep 0.3; printf v1 > \"$1\"; sleep 0.6; printf v2 > \"$1\"; sleep 0.6", 2, "v2"},
      {"a save just before the end is copied after it", "sleep 0.3; printf v1 > \"$1\"; sleep 0.6; printf v2 > \"$1\"",
       2, "v2"},
      {"no save, no copy", "sleep 0.4", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    bmtest::write_file(f.w.document, "v0");
    set_mtime(f.w.document, 1796000000, 0);
    f.w.reference = office_lookup(f.w.document);
    int pid = 0;
    ASSERT_TRUE(platform::process_start({"/bin/sh", "-c", c.script, "sh", f.w.document},
                                        platform::ShowMode::kShowHidden, &pid));
    OfficeRunProcesses office("bmoffice.none", {}, {});
    office.follow(pid);
    f.w.poll_ms = c.poll_ms;
    EXPECT_TRUE(office_watch(office, f.w));
    EXPECT_FALSE(platform::process_alive(pid));
    office_final_copy(f.w);
    EXPECT_EQ(f.w.copies, c.copies);
    if (c.exported)
      EXPECT_EQ(bmtest::read_file(f.w.exported), c.exported);
    else
      EXPECT_FALSE(bmtest::file_exists(f.w.exported));
  }
}
}  // namespace
