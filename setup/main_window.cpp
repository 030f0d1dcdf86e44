// The main window frame on Qt Widgets.
#include "setup/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "app/context.h"
#include "platform/events.h"
#include "platform/text_utf8.h"

namespace {
class MainWindow : public QMainWindow {
 public:
  MainWindow() {
    setWindowTitle("Brindlemarch");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QString::fromStdString(
        platform::cp1252_to_utf8("Brindlemarch version " + app().program_version))));
    setCentralWidget(panel);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QMainWindow::showEvent(e);
    if (std::getenv("BM_TEST_EVENTS")) std::fprintf(stderr, "window shown: %s\n", "Brindlemarch");
  }
  void closeEvent(QCloseEvent* e) override {
    e->accept();
    platform::ev_quit(0);
  }
};
}  // namespace

int setup_run_main_window() {
  MainWindow window;
  platform::ev_on_terminate([&window] { window.close(); });
  window.show();
  platform::ev_run();
  return 0;
}
