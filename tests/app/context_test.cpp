// The application context: its initial fields, subsystem states released newest first, the
// release hooks, and the handle registries with their kind markers.
#include "app/context.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "app/handle_registry.h"
#include "platform/events.h"

using namespace core;

namespace {
std::vector<std::string> g_events;

struct FirstState : ContextState {
  ~FirstState() override { g_events.push_back("first"); }
};
struct SecondState : ContextState {
  int value = 0;
  ~SecondState() override { g_events.push_back("second"); }
};
void hook_a() { g_events.push_back("hook a"); }
void hook_b() {
  // Hooks run while the states still exist (tables are saved there).
  g_events.push_back(app_exists() && app().has_state<SecondState>() ? "hook b with state" : "hook b late");
}

// Remembers whether the crash handler was still in place while the state was closed.
void* g_handler_in_place = nullptr;
bool g_closed_under_handler = false;
struct ClosingState : ContextState {
  ~ClosingState() override {
    struct sigaction now {};
    sigaction(SIGSEGV, nullptr, &now);
    g_closed_under_handler = reinterpret_cast<void*>(now.sa_sigaction) == g_handler_in_place;
  }
};

struct Thing {
  uint32_t tag = 0;
  int payload = 0;
};
}  // namespace

TEST(Context, InitialFields) {
  app_release();
  AppContext& ctx = app();
  EXPECT_EQ(ctx.tag, 0xAAFAu);
  EXPECT_EQ(ctx.os_class, 6);
  EXPECT_EQ(ctx.product_name, "Brindlemarch");
  EXPECT_EQ(ctx.documents_folder_flag, 1);
  EXPECT_EQ(ctx.table_save_wait_ms, 500);
  EXPECT_EQ(ctx.table_save_retries, 4);
  EXPECT_EQ(ctx.pdf_wait_ms, 2000);
  EXPECT_EQ(ctx.pdf_retries, 4);
  EXPECT_EQ(ctx.program_version, "2.09");
  EXPECT_EQ(&app(), &ctx);  // one per process
  app_release();
  EXPECT_FALSE(app_exists());
  app_release();  // twice does no harm
}

TEST(Context, ReleaseRunsHooksThenStatesNewestFirst) {
  app_release();
  g_events.clear();
  app().state<FirstState>();
  app().state<SecondState>().value = 5;
  EXPECT_EQ(app().state<SecondState>().value, 5);  // the same state on the next use
  EXPECT_TRUE(app().has_state<FirstState>());
  app_on_release(hook_a);
  app_on_release(hook_b);
  app_on_release(hook_a);  // registered once only
  app_release();
  const std::vector<std::string> want = {"hook b with state", "hook a", "second", "first"};
  EXPECT_EQ(g_events, want);

  // A fresh context starts without the old states.
  g_events.clear();
  EXPECT_FALSE(app().has_state<SecondState>());
  EXPECT_EQ(app().state<SecondState>().value, 0);
  app_release();
  g_events.clear();
}

TEST(Context, ReleaseResetsThePlatformsStateOfTheRun) {
  // A timer left pending by one run never fires in the next.
  app_release();
  app();
  bool ran = false;
  platform::ev_single_shot(0, [&] { ran = true; });
  app_release();
  app();
  platform::ev_single_shot(1, [] { platform::ev_quit(4); });
  EXPECT_EQ(platform::ev_run(), 4);
  EXPECT_FALSE(ran);
  app_release();
}

TEST(Context, StatesCloseWhileTheCrashHandlerIsInPlace) {
  // A crash while a subsystem closes its objects at exit is still reported.
  app_release();
  app().state<ClosingState>();
  struct sigaction installed {};
  sigaction(SIGSEGV, nullptr, &installed);
  g_handler_in_place = reinterpret_cast<void*>(installed.sa_sigaction);
  ASSERT_NE(g_handler_in_place, reinterpret_cast<void*>(SIG_DFL));
  g_closed_under_handler = false;
  app_release();
  EXPECT_TRUE(g_closed_under_handler);
}

TEST(HandleRegistry, NumbersMarkersAndWrap) {
  HandleRegistry<Thing> reg(0xAA11, 3);
  EXPECT_EQ(reg.next_number(), 1);
  int a = reg.add(std::make_unique<Thing>());
  int b = reg.add(std::make_unique<Thing>());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  ASSERT_NE(reg.find(a), nullptr);
  EXPECT_EQ(reg.find(a)->tag, 0xAA11u);
  EXPECT_EQ(reg.find(0), nullptr);
  EXPECT_EQ(reg.find(99), nullptr);

  // An object whose marker was overwritten is refused.
  reg.find(b)->tag = 0xAA12;
  EXPECT_EQ(reg.find(b), nullptr);

  EXPECT_TRUE(reg.remove(a));
  EXPECT_FALSE(reg.remove(a));
  EXPECT_EQ(reg.add(std::make_unique<Thing>()), 3);
  EXPECT_EQ(reg.add(std::make_unique<Thing>()), 1);  // wrapped, skipping numbers in use
  EXPECT_EQ(reg.add(std::make_unique<Thing>()), 0);  // every number taken
  EXPECT_EQ(reg.count(), 3u);
  reg.clear();
  EXPECT_EQ(reg.count(), 0u);
}
