// Message loop on Qt: QApplication, QTimer, processEvents.
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>

#include "platform/events.h"

namespace platform {
namespace {
// Held outside the static destructors: a program that never calls ev_shutdown would
// otherwise destroy the application after the Qt libraries' own statics and crash at exit.
std::unique_ptr<QApplication>& g_app = *new std::unique_ptr<QApplication>();
bool g_headless = false;
int g_next_timer = 1;
std::map<int, QTimer*> g_timers;
int g_argc = 1;
char g_arg0[] = "brindlemarch";
char* g_argv[] = {g_arg0, nullptr};
}  // namespace

void ev_init(int, char**) {
  if (g_app) return;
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
  // Qt keeps a reference to argc; our own arguments are read before this point.
  g_app = std::make_unique<QApplication>(g_argc, g_argv);
  g_app->setQuitOnLastWindowClosed(false);
}

bool ev_ready() { return g_app != nullptr; }
bool ev_headless() { return g_headless; }

int ev_single_shot(int milliseconds, std::function<void()> callback) {
  int id = g_next_timer++;
  auto* timer = new QTimer();
  timer->setSingleShot(true);
  g_timers[id] = timer;
  QObject::connect(timer, &QTimer::timeout, [id, cb = std::move(callback)]() {
    auto it = g_timers.find(id);
    if (it != g_timers.end()) {
      it->second->deleteLater();
      g_timers.erase(it);
    }
    cb();
  });
  timer->start(milliseconds);
  return id;
}

void ev_kill_timer(int id) {
  auto it = g_timers.find(id);
  if (it == g_timers.end()) return;
  it->second->stop();
  it->second->deleteLater();
  g_timers.erase(it);
}

int ev_run() {
  if (!g_app) return 0;
  return QApplication::exec();
}

void ev_quit(int code) {
  if (g_app) QApplication::exit(code);
}

void ev_shutdown() {
  for (auto& [id, timer] : g_timers) delete timer;
  g_timers.clear();
  g_app.reset();
}

void ev_pump_one() {
  if (g_app) QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
}

}  // namespace platform

#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace platform {
namespace {
int g_term_pipe[2] = {-1, -1};
std::function<void()> g_on_term;
void on_term_signal(int) {
  char c = 1;
  if (g_term_pipe[1] >= 0) (void)!write(g_term_pipe[1], &c, 1);
}
}  // namespace

void ev_on_terminate(std::function<void()> callback) {
  g_on_term = std::move(callback);
  if (g_term_pipe[0] >= 0 || !g_app) return;
  if (pipe(g_term_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_term_pipe[0], QSocketNotifier::Read, g_app.get());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char c;
    (void)!read(g_term_pipe[0], &c, 1);
    if (g_on_term) g_on_term();
  });
  struct sigaction sa {};
  sa.sa_handler = on_term_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace platform
