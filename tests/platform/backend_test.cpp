// Loading the backend modules: the loop stays our own until Qt is wanted, and a module that
// is missing or of another build is refused with its reason.
#include "platform/backend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/events.h"

TEST(Backend, MissingModuleIsRefusedWithItsReason) {
  std::string reported;
  platform::backend_set_log_sink([&](const std::string& line) { reported = line; });
  EXPECT_EQ(platform::backend_table("nothing", 8), nullptr);
  EXPECT_NE(reported.find("cannot load brindlemarch-nothing.so"), std::string::npos) << reported;
  EXPECT_FALSE(platform::backend_loaded("nothing"));
  // a module whose table has another size belongs to another build
  reported.clear();
  EXPECT_EQ(platform::backend_table("zip", 1), nullptr);
  EXPECT_NE(reported.find("does not belong to this program"), std::string::npos) << reported;
  platform::backend_set_log_sink(nullptr);
}

// In a fresh process, so that no other test has loaded Qt yet: the first loop runs on our
// own timers, and a timer set before Qt came still fires on Qt's loop afterwards.
TEST(BackendDeathTest, TheLoopIsOursUntilQtIsWanted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform::ev_init(0, nullptr);
        int step = 0;
        bool qt_before = true;
        platform::ev_single_shot(60, [&] {
          if (step == 1) step = 2;
          platform::ev_quit(5);
        });
        platform::ev_single_shot(5, [&] {
          qt_before = platform::backend_loaded("gui");
          step = platform::ev_start_gui() ? 1 : -1;
        });
        int code = platform::ev_run();
        std::fprintf(stderr, "code=%d step=%d qt_before=%d qt_after=%d\n", code, step, int(qt_before),
                     int(platform::backend_loaded("gui")));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "code=5 step=2 qt_before=0 qt_after=1");
}
