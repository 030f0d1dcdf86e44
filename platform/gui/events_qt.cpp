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

#include "platform/gui/qt_gui.h"

namespace platform::gui {
namespace {
// The signal handler reaches the loop through this pipe, so it belongs to the process.
int g_term_pipe[2] = {-1, -1};
void on_term_signal(int) {
  char c = 1;
  if (g_term_pipe[1] >= 0) (void)!write(g_term_pipe[1], &c, 1);
}
}  // namespace

// The platform plugin was chosen by the loop before this module was loaded.
bool QtGui::start() {
  if (app_) return true;
  // Qt keeps a reference to argc; our own arguments are read before this point.
  app_ = std::make_unique<QApplication>(argc_, argv_);
  app_->setQuitOnLastWindowClosed(false);
  // The application object takes over the user's locale for the C library; numbers in
  // tables, templates and printer code are always written with a decimal point.
  setlocale(LC_NUMERIC, "C");
  return true;
}

int QtGui::single_shot(int milliseconds, std::function<void()> callback) {
  int id = next_timer_++;
  auto* timer = new QTimer();
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  timers_[id] = timer;
  QObject::connect(timer, &QTimer::timeout, [this, id, cb = std::move(callback)]() {
    auto it = timers_.find(id);
    if (it != timers_.end()) {
      it->second->deleteLater();
      timers_.erase(it);
    }
    cb();
  });
  timer->start(milliseconds);
  return id;
}

void QtGui::kill_timer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

int QtGui::run() { return app_ ? QApplication::exec() : 0; }

void QtGui::quit(int code) {
  if (app_) QApplication::exit(code);
}

void QtGui::shutdown() {
  for (auto& [id, timer] : timers_) delete timer;
  timers_.clear();
  app_.reset();
}

void QtGui::pump() {
  if (app_) QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
}

// SIGTERM and SIGINT reach the loop through a pipe; the callback runs on the loop.
void QtGui::on_terminate(std::function<void()> callback) {
  on_term_ = std::move(callback);
  if (g_term_pipe[0] >= 0 || !app_) return;
  if (pipe(g_term_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_term_pipe[0], QSocketNotifier::Read, app_.get());
  QObject::connect(notifier, &QSocketNotifier::activated, [this] {
    char c;
    (void)!read(g_term_pipe[0], &c, 1);
    if (on_term_) on_term_();
  });
  struct sigaction sa {};
  sa.sa_handler = on_term_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace platform::gui
