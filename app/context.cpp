// AppContext creation and release.
#include "app/context.h"

#include "app/crash_report.h"
#include "app/text.h"
#include "platform/platform_state.h"
#include "platform/system.h"

namespace core {

namespace {
// The one record itself, and the hooks subsystems register once for the process (each at
// its first use, never again): both outlive any release.
std::unique_ptr<AppContext> g_context;
std::vector<void (*)()> g_release_hooks;

// The 7-bit Swedish national characters in the PC code page.
void init_char_tables(AppContext& ctx) {
  for (auto& table : ctx.char_tables)
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
  const std::pair<int, int> swedish[] = {{91, 0x8E}, {92, 0x99}, {93, 0x8F}, {123, 0x84}, {124, 0x94}, {125, 0x86}};
  for (int t : {3, 4})
    for (auto [pos, value] : swedish) ctx.char_tables[t][pos] = uint8_t(value);
}
}  // namespace

AppContext::AppContext() { init_char_tables(*this); }

const AppContext::Screen& AppContext::screen() {
  if (!screen_measured_) {
    platform::ScreenMetrics m = platform::screen_metrics();
    screen_ = {m.width, m.height, m.depth};
    screen_measured_ = true;
  }
  return screen_;
}

AppContext::~AppContext() {
  // Subsystem states close their objects newest first.
  while (!states_.empty()) states_.pop_back();
}

AppContext& app() {
  if (!g_context) {
    g_context = std::make_unique<AppContext>();
    crash_report_install();
  }
  return *g_context;
}

bool app_exists() { return g_context != nullptr; }

void app_on_release(void (*hook)()) {
  for (auto h : g_release_hooks)
    if (h == hook) return;
  g_release_hooks.push_back(hook);
}

void app_release() {
  if (!g_context) return;
  for (auto it = g_release_hooks.rbegin(); it != g_release_hooks.rend(); ++it) (*it)();
  txt_free_scratch();
  // The states close their objects while a crash there is still reported; then the
  // platform layer's state of the run goes too.
  g_context.reset();
  platform::platform_reset();
  crash_report_remove();
}

}  // namespace core
