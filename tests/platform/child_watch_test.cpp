// Children started without waiting are reaped with their exit status.
#include "platform/child_watch.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/process.h"
#include "tests/support/test_support.h"

namespace {

int wait_for(int pid, int* code) {
  return bmtest::wait_until([&] { return platform::child_ended(pid, code); }, 10000, 5);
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
