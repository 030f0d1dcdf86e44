// Children started without waiting are reaped with their exit status.
#include "platform/child_watch.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/process.h"

namespace {

int wait_for(int pid, int* code) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    if (platform::child_ended(pid, code)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(ChildWatch, EndedChildrenAreReapedWithTheirStatus) {
  struct Case {
    const char* script;
    int signal;  // sent while it runs (0: none)
    int code;
  } cases[] = {{"exit 0", 0, 0}, {"exit 3", 0, 3}, {"sleep 30", SIGKILL, 128 + SIGKILL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    int pid = 0;
    ASSERT_TRUE(platform::process_start({"/bin/sh", "-c", c.script}, platform::ShowMode::kShowHidden, &pid));
    int code = -5;
    if (c.signal) {
      EXPECT_FALSE(platform::child_ended(pid, &code));  // still running
      kill(pid, c.signal);
    }
    ASSERT_TRUE(wait_for(pid, &code));
    EXPECT_EQ(code, c.code);
    // Reaped: the id no longer names a child of ours.
    EXPECT_TRUE(platform::child_ended(pid, &code));
    EXPECT_EQ(code, -1);
  }
}

}  // namespace
