// The message loop: our own timer queue until Qt is wanted, then Qt's loop.
#include <time.h>

#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/gui_backend.h"
#include "platform/platform_state.h"

namespace platform {
namespace {
// The loop's facts belong to the process: the environment chose Qt's platform before Qt was
// loaded, and Qt, once started, is the loop until ev_shutdown. A quit request belongs to the
// loop that runs, which may outlive a release of the context made inside it; timer ids stay
// unique for the process, so that an id kept across a release never names a newer timer.
struct Loop {
  bool initialised = false;
  bool headless = false;
  Gui* gui = nullptr;
  bool quit = false;
  int quit_code = 0;
  int next_timer = 1;
};
Loop g_loop;

struct Timer {
  int64_t due_ns = 0;
  std::function<void()> callback;
  int gui_id = 0;  // the Qt timer once the loop is Qt's
};

// The pending timers are the run's: a release of the context drops them.
struct Timers : PlatformState {
  std::map<int, Timer> pending;
  ~Timers() override {
    for (auto& [id, t] : pending)
      if (t.gui_id && g_loop.gui) g_loop.gui->kill_timer(t.gui_id);
  }
};
std::map<int, Timer>& timers() { return platform_state<Timers>().pending; }

int64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void fire(int id) {
  auto it = timers().find(id);
  if (it == timers().end()) return;
  std::function<void()> callback = std::move(it->second.callback);
  timers().erase(it);
  callback();
}

void hand_to_gui(int id, Timer& t) {
  int64_t left = (t.due_ns - now_ns()) / 1000000;
  t.gui_id = g_loop.gui->single_shot(left > 0 ? int(left) : 0, [id] { fire(id); });
}

// The earliest of our own timers, or timers().end().
std::map<int, Timer>::iterator earliest() {
  auto& all = timers();
  auto best = all.end();
  for (auto it = all.begin(); it != all.end(); ++it)
    if (!it->second.gui_id && (best == all.end() || it->second.due_ns < best->second.due_ns)) best = it;
  return best;
}
}  // namespace

void ev_init(int, char**) {
  if (g_loop.initialised) return;
  g_loop.initialised = true;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* forced = std::getenv("QT_QPA_PLATFORM");
  bool has_display = (display && *display) || (wayland && *wayland);
  // Without a display every other platform plugin would end the process at start, so a
  // job started from a service or a terminal always gets the offscreen one.
  bool keep = forced && (std::string_view(forced) == "offscreen" || std::string_view(forced) == "minimal");
  if (!has_display && !keep) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  forced = std::getenv("QT_QPA_PLATFORM");
  g_loop.headless =
      !has_display || (forced && (std::string_view(forced) == "offscreen" || std::string_view(forced) == "minimal"));
}

bool ev_ready() { return g_loop.initialised; }
bool ev_headless() { return g_loop.headless; }

Gui* ev_start_gui() {
  if (g_loop.gui) return g_loop.gui;
  ev_init(0, nullptr);
  Gui* gui = backend<Gui>();
  if (!gui || !gui->start()) return nullptr;
  g_loop.gui = gui;
  for (auto& [id, t] : timers()) hand_to_gui(id, t);
  return g_loop.gui;
}

int ev_single_shot(int milliseconds, std::function<void()> callback) {
  int id = g_loop.next_timer++;
  Timer& t = timers()[id];
  t.due_ns = now_ns() + int64_t(milliseconds > 0 ? milliseconds : 0) * 1000000;
  t.callback = std::move(callback);
  if (g_loop.gui) hand_to_gui(id, t);
  return id;
}

void ev_kill_timer(int id) {
  auto it = timers().find(id);
  if (it == timers().end()) return;
  if (it->second.gui_id) g_loop.gui->kill_timer(it->second.gui_id);
  timers().erase(it);
}

int ev_run() {
  g_loop.quit = false;
  g_loop.quit_code = 0;
  while (!g_loop.quit) {
    if (g_loop.gui) return g_loop.gui->run();
    // Only our own timers can wake this loop: without one it would wait for ever.
    auto next = earliest();
    if (next == timers().end()) break;
    int64_t wait = next->second.due_ns - now_ns();
    if (wait > 0) {
      timespec ts{time_t(wait / 1000000000), long(wait % 1000000000)};
      nanosleep(&ts, nullptr);
      continue;
    }
    fire(next->first);
  }
  return g_loop.quit_code;
}

void ev_quit(int code) {
  g_loop.quit = true;
  g_loop.quit_code = code;
  if (g_loop.gui) g_loop.gui->quit(code);
}

void ev_shutdown() {
  for (auto& [id, t] : timers())
    if (t.gui_id) g_loop.gui->kill_timer(t.gui_id);
  timers().clear();
  if (g_loop.gui) g_loop.gui->shutdown();
  g_loop.gui = nullptr;
}

void ev_pump_one() {
  if (g_loop.gui) {
    g_loop.gui->pump();
    return;
  }
  auto next = earliest();
  if (next != timers().end() && next->second.due_ns <= now_ns()) fire(next->first);
}

void ev_on_terminate(std::function<void()> callback) {
  if (Gui* gui = ev_start_gui()) gui->on_terminate(std::move(callback));
}

}  // namespace platform
