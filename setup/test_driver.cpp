// Test events and the standard-input driver of the setup window, used only when the
// environment asks for them.
#include "setup/test_driver.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

namespace setup {

namespace {
// The commands read from standard input and not yet run; the reader owns it.
struct Commands {
  std::deque<std::string> waiting;
  std::string partial;  // a line still without its end
  bool running = false;
};

QWidget* target() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w)) return w;
  return nullptr;
}

// "shot NAME": the window acted on, as it is drawn now, into BM_SCREENSHOT_DIR/NAME.png.
void screenshot(QWidget* root, const std::string& name) {
  const char* dir = std::getenv("BM_SCREENSHOT_DIR");
  if (!root || !dir || name.empty() || name.find('/') != std::string::npos) return;
  // As the user would see it: what waits to be laid out is laid out first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  root->window()->grab().save(QString::fromUtf8((std::string(dir) + "/" + name + ".png").c_str()), "PNG");
}

// "key NAME": a key pressed and released in the window's focused control (Return, Escape,
// Tab, Down, Up).
void press(QWidget* root, const std::string& name) {
  static const std::pair<const char*, int> keys[] = {{"Return", Qt::Key_Return},
                                                     {"Escape", Qt::Key_Escape},
                                                     {"Tab", Qt::Key_Tab},
                                                     {"Down", Qt::Key_Down},
                                                     {"Up", Qt::Key_Up}};
  int key = 0;
  for (const auto& [text, code] : keys)
    if (name == text) key = code;
  QWidget* to = root ? (root->focusWidget() ? root->focusWidget() : root) : nullptr;
  if (!key || !to) {
    std::fprintf(stderr, "driver: cannot press %s\n", name.c_str());
    return;
  }
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(to, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(to, &up);
}

void perform(const std::string& line) {
  std::string verb = line.substr(0, line.find(' '));
  std::string rest = line.size() > verb.size() ? line.substr(verb.size() + 1) : std::string();
  std::string id = rest.substr(0, rest.find(' '));
  std::string arg = rest.size() > id.size() ? rest.substr(id.size() + 1) : std::string();
  QWidget* root = target();
  if (verb == "shot" || verb == "key") {
    if (verb == "shot")
      screenshot(root, id);
    else
      press(root, id);
    return;
  }
  QWidget* w = root ? root->findChild<QWidget*>(QString::fromStdString(id)) : nullptr;
  if (!w) {
    std::fprintf(stderr, "driver: no control %s\n", id.c_str());
    return;
  }
  if (verb == "click") {
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isEnabled()) b->click();
  } else if (verb == "clear") {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
  } else if (verb == "type") {
    // Typed as key presses, so the edit reacts as to a user.
    for (QChar c : QString::fromUtf8(arg.c_str())) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
    }
  } else if (verb == "select") {
    int index = std::atoi(arg.c_str());
    if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(index);
    if (auto* l = qobject_cast<QListWidget*>(w)) l->setCurrentRow(index);
  } else if (verb == "check") {
    if (auto* c = qobject_cast<QCheckBox*>(w)) c->setChecked(arg == "1");
  } else {
    std::fprintf(stderr, "driver: unknown command %s\n", verb.c_str());
  }
}

// One command per turn of the loop; the next is queued first, so that a command that opens a
// modal dialog lets the following ones act on that dialog.
void run_next(const std::shared_ptr<Commands>& commands) {
  if (commands->waiting.empty()) {
    commands->running = false;
    return;
  }
  std::string line = commands->waiting.front();
  commands->waiting.pop_front();
  QTimer::singleShot(0, [commands] { run_next(commands); });
  perform(line);
}
}  // namespace

void setup_start_test_driver() {
  const char* mode = std::getenv("BM_TEST_DRIVER");
  if (!mode || std::string(mode) != "stdin") return;
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
  auto commands = std::make_shared<Commands>();
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, commands] {
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      notifier->setEnabled(false);
      return;
    }
    std::string& partial = commands->partial;
    partial.append(buf, size_t(n));
    for (size_t nl; (nl = partial.find('\n')) != std::string::npos; partial.erase(0, nl + 1))
      if (nl > 0) commands->waiting.push_back(partial.substr(0, nl));
    if (!commands->running && !commands->waiting.empty()) {
      commands->running = true;
      QTimer::singleShot(0, [commands] { run_next(commands); });
    }
  });
}

void setup_event_shown(const char* title) {
  if (std::getenv("BM_TEST_EVENTS")) std::fprintf(stderr, "window shown: %s\n", title);
}

}  // namespace setup
