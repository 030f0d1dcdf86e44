// The platform layer's state of a run: parts made on first use and dropped by a reset, the
// box answer script read again and pending timers dropped, while the hooks stay.
#include "platform/platform_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/msgbox.h"

namespace {

std::vector<std::string> g_gone;

struct CountedPart : platform::PlatformState {
  int value = 0;
  ~CountedPart() override { g_gone.push_back("counted " + std::to_string(value)); }
};
struct OtherPart : platform::PlatformState {
  ~OtherPart() override { g_gone.push_back("other"); }
};

TEST(PlatformState, PartsAreMadeOnFirstUseAndGoNewestFirst) {
  platform::platform_reset();
  g_gone.clear();
  platform::platform_state<CountedPart>().value = 3;
  EXPECT_EQ(platform::platform_state<CountedPart>().value, 3);  // the same part on the next use
  platform::platform_state<OtherPart>();
  platform::platform_reset();
  EXPECT_EQ(g_gone, (std::vector<std::string>{"other", "counted 3"}));
  EXPECT_EQ(platform::platform_state<CountedPart>().value, 0);  // made afresh
  platform::platform_reset();
  g_gone.clear();
}

platform::BoxAnswer box(platform::BoxButtons buttons) {
  platform::BoxRequest r;
  r.buttons = buttons;
  testing::internal::CaptureStderr();
  platform::BoxAnswer answer = platform::msgbox_show(r);
  testing::internal::GetCapturedStderr();
  return answer;
}

TEST(PlatformState, AResetReadsTheBoxScriptAgain) {
  setenv("BM_MSGBOX_ANSWERS", "retry", 1);
  platform::platform_reset();
  EXPECT_EQ(box(platform::BoxButtons::RetryCancel), platform::BoxAnswer::kBoxRetry);
  EXPECT_EQ(box(platform::BoxButtons::RetryCancel), platform::BoxAnswer::kBoxCancel);  // used up
  setenv("BM_MSGBOX_ANSWERS", "yes", 1);
  EXPECT_EQ(box(platform::BoxButtons::YesNo), platform::BoxAnswer::kBoxNo);  // read once per run
  platform::platform_reset();
  EXPECT_EQ(box(platform::BoxButtons::YesNo), platform::BoxAnswer::kBoxYes);
  unsetenv("BM_MSGBOX_ANSWERS");
  platform::platform_reset();
  EXPECT_EQ(box(platform::BoxButtons::YesNo), platform::BoxAnswer::kBoxNo);
}

TEST(PlatformState, TheHooksOfTheProcessStay) {
  int asked = 0;
  platform::msgbox_set_answerer([&](const platform::BoxRequest&) {
    ++asked;
    return platform::BoxAnswer::kBoxIgnore;
  });
  platform::platform_reset();
  EXPECT_EQ(box(platform::BoxButtons::Ok), platform::BoxAnswer::kBoxIgnore);
  EXPECT_EQ(asked, 1);
  platform::msgbox_set_answerer(nullptr);
}

TEST(PlatformState, PendingTimersGoButTheirIdsStayUnique) {
  bool old_ran = false, new_ran = false;
  int old_id = platform::ev_single_shot(0, [&] { old_ran = true; });
  platform::platform_reset();
  int new_id = platform::ev_single_shot(0, [&] {
    new_ran = true;
    platform::ev_quit(3);
  });
  EXPECT_NE(new_id, old_id);
  platform::ev_kill_timer(old_id);  // names nothing now, and not the new timer
  EXPECT_EQ(platform::ev_run(), 3);
  EXPECT_FALSE(old_ran);
  EXPECT_TRUE(new_ran);
}

}  // namespace
