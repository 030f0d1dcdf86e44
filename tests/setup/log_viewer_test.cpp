// The log button: the text editor on the log and the file manager on the data folder, reaped
// when they end; a box when there is no log, no program, or the program could not open it.
#include "setup/log_viewer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>

#include "tests/setup/setup_fixture.h"

using namespace setup;

namespace bmtest {
namespace {

// Ended children of this process that nobody reaped.
int zombies() {
  int n = 0;
  DIR* proc = opendir("/proc");
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 >= line.size()) continue;
    char state = line[close + 2];
    long ppid = std::atol(line.c_str() + close + 4);
    if (state == 'Z' && ppid == getpid()) ++n;
  }
  if (proc) closedir(proc);
  return n;
}

class LogViewerTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    const char* p = std::getenv("PATH");
    path_ = p ? p : "";
    setenv("PATH", bin.path().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    SetupTest::TearDown();
  }
  // xdg-open records what it opens and ends with status for the log (0 for the folder).
  void opener(int status) {
    write_file(bin / "xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + (bin / "opened") +
                                     "\"\ncase \"$1\" in *plog.txt) exit " + std::to_string(status) +
                                     ";; esac\nexit 0\n");
    chmod((bin / "xdg-open").c_str(), 0755);
  }
  void wait_until_reaped() {
    for (int i = 0; i < 300 && setup_log_viewer_busy(); ++i) QTest::qWait(10);
    EXPECT_FALSE(setup_log_viewer_busy());
  }
  TempDir bin;
  std::string path_;
};

TEST_F(LogViewerTest, EditorAndFolderOpenAndAreReaped) {
  write_file(ctx / "plog.txt", "a line\n");
  opener(0);
  for (int click = 0; click < 3; ++click) setup_show_log(nullptr);
  wait_until_reaped();
  EXPECT_EQ(zombies(), 0);
  EXPECT_TRUE(boxes.empty());
  // Three of each, in whatever order the programs ran.
  std::string opened = read_file(bin / "opened");
  auto count = [&opened](const std::string& line) {
    int n = 0;
    for (size_t at = opened.find(line); at != std::string::npos; at = opened.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count((ctx / "plog.txt") + "\n"), 3) << opened;
  EXPECT_EQ(count(ctx.dir() + "/\n"), 3) << opened;
}

TEST_F(LogViewerTest, AnEditorThatCannotOpenTheLogIsReported) {
  write_file(ctx / "plog.txt", "a line\n");
  opener(3);  // xdg-open: no program for the file's type
  setup_show_log(nullptr);
  wait_until_reaped();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, platform_text("Loggen kunde inte öppnas: inget program för textfiler öppnade " +
                                         (ctx / "plog.txt") + " (slutstatus 3)."));
  EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Exclamation);
  EXPECT_EQ(zombies(), 0);
}

TEST_F(LogViewerTest, NoLogYetSaysSoAndOpensTheFolder) {
  opener(0);
  setup_show_log(nullptr);
  wait_until_reaped();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, platform_text("Det finns ingen logg ännu: " + (ctx / "plog.txt") +
                                         " skrivs när programmet har kört ett jobb."));
  EXPECT_EQ(read_file(bin / "opened"), ctx.dir() + "/\n");
}

TEST_F(LogViewerTest, NoProgramAtAll) {
  write_file(ctx / "plog.txt", "a line\n");
  setup_show_log(nullptr);  // PATH holds no xdg-open
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot run  notepad.exe");
  EXPECT_EQ(boxes[0].caption, "Brindlemarch");
  EXPECT_FALSE(setup_log_viewer_busy());
}

}  // namespace
}  // namespace bmtest
