// The message loop: our own timer queue until Qt is wanted, then Qt's loop.
#include <time.h>

#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/backend.h"
#include "platform/events.h"
#include "platform/gui_backend.h"

namespace platform {
namespace {
struct Timer {
  int64_t due_ns = 0;
  std::function<void()> callback;
  int gui_id = 0;  // the Qt timer once the loop is Qt's
};

bool g_initialised = false;
bool g_headless = false;
Gui* g_gui = nullptr;
std::map<int, Timer> g_timers;
int g_next_timer = 1;
bool g_quit = false;
int g_quit_code = 0;

int64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void fire(int id) {
  auto it = g_timers.find(id);
  if (it == g_timers.end()) return;
  std::function<void()> callback = std::move(it->second.callback);
  g_timers.erase(it);
  callback();
}

void hand_to_gui(int id, Timer& t) {
  int64_t left = (t.due_ns - now_ns()) / 1000000;
  t.gui_id = g_gui->single_shot(left > 0 ? int(left) : 0, [id] { fire(id); });
}

// The earliest of our own timers, or g_timers.end().
std::map<int, Timer>::iterator earliest() {
  auto best = g_timers.end();
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it)
    if (!it->second.gui_id && (best == g_timers.end() || it->second.due_ns < best->second.due_ns)) best = it;
  return best;
}
}  // namespace

void ev_init(int, char**) {
  if (g_initialised) return;
  g_initialised = true;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* forced = std::getenv("QT_QPA_PLATFORM");
  bool has_display = (display && *display) || (wayland && *wayland);
  // Without a display every other platform plugin would end the process at start, so a
  // job started from a service or a terminal always gets the offscreen one.
  bool keep = forced && (std::string_view(forced) == "offscreen" || std::string_view(forced) == "minimal");
  if (!has_display && !keep) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  forced = std::getenv("QT_QPA_PLATFORM");
  g_headless =
      !has_display || (forced && (std::string_view(forced) == "offscreen" || std::string_view(forced) == "minimal"));
}

bool ev_ready() { return g_initialised; }
bool ev_headless() { return g_headless; }

Gui* ev_start_gui() {
  if (g_gui) return g_gui;
  ev_init(0, nullptr);
  Gui* gui = backend<Gui>();
  if (!gui || !gui->start()) return nullptr;
  g_gui = gui;
  for (auto& [id, t] : g_timers) hand_to_gui(id, t);
  return g_gui;
}

int ev_single_shot(int milliseconds, std::function<void()> callback) {
  int id = g_next_timer++;
  Timer& t = g_timers[id];
  t.due_ns = now_ns() + int64_t(milliseconds > 0 ? milliseconds : 0) * 1000000;
  t.callback = std::move(callback);
  if (g_gui) hand_to_gui(id, t);
  return id;
}

void ev_kill_timer(int id) {
  auto it = g_timers.find(id);
  if (it == g_timers.end()) return;
  if (it->second.gui_id) g_gui->kill_timer(it->second.gui_id);
  g_timers.erase(it);
}

int ev_run() {
  g_quit = false;
  g_quit_code = 0;
  while (!g_quit) {
    if (g_gui) return g_gui->run();
    // Only our own timers can wake this loop: without one it would wait for ever.
    auto next = earliest();
    if (next == g_timers.end()) break;
    int64_t wait = next->second.due_ns - now_ns();
    if (wait > 0) {
      timespec ts{time_t(wait / 1000000000), long(wait % 1000000000)};
      nanosleep(&ts, nullptr);
      continue;
    }
    fire(next->first);
  }
  return g_quit_code;
}

void ev_quit(int code) {
  g_quit = true;
  g_quit_code = code;
  if (g_gui) g_gui->quit(code);
}

void ev_shutdown() {
  for (auto& [id, t] : g_timers)
    if (t.gui_id) g_gui->kill_timer(t.gui_id);
  g_timers.clear();
  if (g_gui) g_gui->shutdown();
  g_gui = nullptr;
}

void ev_pump_one() {
  if (g_gui) {
    g_gui->pump();
    return;
  }
  auto next = earliest();
  if (next != g_timers.end() && next->second.due_ns <= now_ns()) fire(next->first);
}

void ev_on_terminate(std::function<void()> callback) {
  if (Gui* gui = ev_start_gui()) gui->on_terminate(std::move(callback));
}

}  // namespace platform
