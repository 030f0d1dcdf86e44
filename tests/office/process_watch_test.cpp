// The process lists by name and the open process of the watch, on real child processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "office/process_list.h"
#include "platform/process.h"
#include "tests/support/test_support.h"

using namespace office;

namespace {
// A copy of sleep under a name of our own, so that the lists see only our children.
struct NamedSleeper {
  explicit NamedSleeper(const std::string& name) : program(dir / name) {
    std::filesystem::copy_file("/bin/sleep", program);
    chmod(program.c_str(), 0755);
  }
  int start(const std::string& seconds = "30") {
    int pid = 0;
    EXPECT_TRUE(platform::process_start({program, seconds}, platform::ShowMode::kShowHidden, &pid));
    // The name is the new program's once exec has happened.
    bmtest::wait_until([&] { return office_process_name(pid) == std::filesystem::path(program).filename(); }, 1000, 5);
    return pid;
  }
  bmtest::TempDir dir;
  std::string program;
};

bool listed(const std::vector<int>& ids, int pid) { return std::find(ids.begin(), ids.end(), pid) != ids.end(); }

TEST(OfficeProcessList, ListsRunningProcessesByNameWithoutCase) {
  NamedSleeper sleeper("bmoffWatch.bin");
  int a = sleeper.start(), b = sleeper.start();
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"bmoffWatch.bin", true}, {"BMOFFWATCH.BIN", true}, {"bmoffwatch", false}, {"<unknown>", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> ids = office_list_processes(c.name);
    EXPECT_EQ(listed(ids, a), c.found);
    EXPECT_EQ(listed(ids, b), c.found);
    if (c.found) {
      EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    }
  }
  // An ended process, reaped or not, is not listed.
  kill(a, SIGKILL);
  bmtest::wait_until([&] { return !listed(office_list_processes("bmoffwatch.bin"), a); }, 1000, 5);
  EXPECT_FALSE(listed(office_list_processes("bmoffwatch.bin"), a));
  EXPECT_TRUE(listed(office_list_processes("bmoffwatch.bin"), b));
  kill(b, SIGKILL);
  platform::process_wait(a, 2000);
  platform::process_wait(b, 2000);
  EXPECT_EQ(office_process_name(999999999), "<unknown>");
}

TEST(OfficeProcessList, DescendantsOfAProcess) {
  NamedSleeper sleeper("bmoffwatch3");
  int child = sleeper.start();
  int grandchild = 0;
  // A shell of ours that starts one more program: the program is our grandchild.
  int shell = 0;
  ASSERT_TRUE(platform::process_start({"/bin/sh", "-c", "'" + sleeper.program + "' 30 & wait", "sh"},
                                      platform::ShowMode::kShowHidden, &shell));
  bmtest::wait_until(
      [&] {
        for (int id : office_list_processes("bmoffwatch3"))
          if (id != child) grandchild = id;
        return grandchild != 0;
      },
      2000, 5);
  struct Case {
    const char* name;
    int pid, ancestor;
    bool descends;
  } cases[] = {
      {"a child", child, getpid(), true},
      {"a grandchild", grandchild, getpid(), true},
      {"through its parent", grandchild, shell, true},
      {"a sibling", child, shell, false},
      {"itself", getpid(), getpid(), true},
      {"the first process", 1, getpid(), false},
      {"a process that is not there", 999999999, getpid(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(office_process_descends(c.pid, c.ancestor), c.descends);
  }
  for (int pid : {grandchild, child, shell}) kill(pid, SIGKILL);
  for (int pid : {child, shell}) platform::process_wait(pid, 2000);
}

TEST(OfficeProcess, StillActiveUntilTheProcessEnds) {
  NamedSleeper sleeper("bmoffwatch2");
  int pid = sleeper.start("0.3");
  OfficeProcess p;
  ASSERT_TRUE(p.open(pid));
  EXPECT_TRUE(p.is_open());
  EXPECT_EQ(p.pid(), pid);
  EXPECT_TRUE(p.still_active());
  auto began = std::chrono::steady_clock::now();
  bmtest::wait_until([&] { return !p.still_active(); }, 5000);
  EXPECT_FALSE(p.still_active());
  // The sleeper runs 0.3 s: it was active most of that time.
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(200));
  // The ended child was reaped: its id is gone, and it cannot be opened again.
  EXPECT_FALSE(p.open(pid));
  EXPECT_FALSE(p.is_open());
  EXPECT_FALSE(p.still_active());
  EXPECT_FALSE(p.open(0));
}
}  // namespace
