// The message loop and the clock: one-shot timers, quitting with a code, pumping, waits that
// keep handling events, and the process and machine facts.
#include "platform/events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "platform/system.h"

namespace {
void init_offscreen() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::ev_init(0, nullptr);
  ASSERT_TRUE(platform::ev_ready());
  ASSERT_TRUE(platform::ev_headless());
}
}  // namespace

TEST(Events, OneShotTimerRunsOnceAndQuitsTheLoop) {
  init_offscreen();
  int fired = 0;
  int id = platform::ev_single_shot(10, [&] {
    ++fired;
    platform::ev_quit(7);
  });
  EXPECT_GT(id, 0);
  EXPECT_EQ(platform::ev_run(), 7);
  EXPECT_EQ(fired, 1);
  platform::ev_kill_timer(id);  // already gone: no harm

  // A timer killed before it fires never runs; the other one still does.
  bool killed_ran = false;
  int killed = platform::ev_single_shot(5, [&] { killed_ran = true; });
  platform::ev_kill_timer(killed);
  platform::ev_single_shot(30, [] { platform::ev_quit(0); });
  EXPECT_EQ(platform::ev_run(), 0);
  EXPECT_FALSE(killed_ran);
}

TEST(Events, PumpReturnsAtOnceAndWaitsKeepHandlingEvents) {
  init_offscreen();
  uint32_t t0 = platform::tick_count();
  platform::ev_pump_one();
  EXPECT_LT(platform::tick_count() - t0, 200u);

  bool fired = false;
  platform::ev_single_shot(10, [&] { fired = true; });
  t0 = platform::tick_count();
  platform::wait_pumping(80);
  uint32_t waited = platform::tick_count() - t0;
  EXPECT_GE(waited, 80u);
  EXPECT_LT(waited, 2000u);
  EXPECT_TRUE(fired);  // the timer was handled during the wait

  t0 = platform::tick_count();
  platform::sleep_ms(20);
  EXPECT_GE(platform::tick_count() - t0, 20u);
  platform::sleep_ms(-5);  // nothing to wait
}

TEST(System, ProcessMachineAndTime) {
  EXPECT_EQ(platform::process_id(), int(getpid()));
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(platform::computer_name(), host);
  EXPECT_TRUE(
      std::regex_match(platform::ctime19(), std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d{2}:\d{2}:\d{2})")))
      << platform::ctime19();
  auto t = platform::local_time();
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_GT(platform::time_now(), 1700000000);
}
