// The application object and its loop on Qt: QApplication, QTimer, processEvents.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <clocale>
#include <csignal>
#include <functional>
#include <map>
#include <memory>

namespace platform::gui {
namespace {
// Held outside the static destructors: a program that never shuts the loop down would
// otherwise destroy the application after the Qt libraries' own statics and crash at exit.
std::unique_ptr<QApplication>& g_app = *new std::unique_ptr<QApplication>();
int g_next_timer = 1;
std::map<int, QTimer*> g_timers;
int g_argc = 1;
char g_arg0[] = "brindlemarch";
char* g_argv[] = {g_arg0, nullptr};

int g_term_pipe[2] = {-1, -1};
std::function<void()> g_on_term;
void on_term_signal(int) {
  char c = 1;
  if (g_term_pipe[1] >= 0) (void)!write(g_term_pipe[1], &c, 1);
}
}  // namespace

// The platform plugin was chosen by the loop before this module was loaded.
bool start() {
  if (g_app) return true;
  // Qt keeps a reference to argc; our own arguments are read before this point.
  g_app = std::make_unique<QApplication>(g_argc, g_argv);
  g_app->setQuitOnLastWindowClosed(false);
  // The application object takes over the user's locale for the C library; numbers in
  // tables, templates and printer code are always written with a decimal point.
  setlocale(LC_NUMERIC, "C");
  return true;
}

int single_shot(int milliseconds, std::function<void()> callback) {
  int id = g_next_timer++;
  auto* timer = new QTimer();
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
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

void kill_timer(int id) {
  auto it = g_timers.find(id);
  if (it == g_timers.end()) return;
  it->second->stop();
  it->second->deleteLater();
  g_timers.erase(it);
}

int run() { return g_app ? QApplication::exec() : 0; }

void quit(int code) {
  if (g_app) QApplication::exit(code);
}

void shutdown() {
  for (auto& [id, timer] : g_timers) delete timer;
  g_timers.clear();
  g_app.reset();
}

void pump() {
  if (g_app) QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
}

// SIGTERM and SIGINT reach the loop through a pipe; the callback runs on the loop.
void on_terminate(std::function<void()> callback) {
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

}  // namespace platform::gui
