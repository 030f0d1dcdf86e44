// The main window frame on Qt Widgets, holding the setup panel.
#include "setup/main_window.h"

#include <QCloseEvent>
#include <QMainWindow>

#include "platform/events.h"
#include "setup/client_panel.h"
#include "setup/setup_dialog.h"
#include "setup/test_driver.h"

namespace {
class MainWindow : public QMainWindow {
 public:
  MainWindow() {
    setWindowTitle("Brindlemarch");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Hidden and disabled until the panel has set itself up.
    setEnabled(false);
    panel_ = setup_open_panel(this);
  }
  ClientPanel* panel() const { return panel_; }

 protected:
  void showEvent(QShowEvent* e) override {
    QMainWindow::showEvent(e);
    setup_event_shown("Brindlemarch");
  }
  void closeEvent(QCloseEvent* e) override {
    // The panel learns first that the program is closing.
    if (panel_) panel_->mark_closing();
    e->accept();
    platform::ev_quit(0);
  }

 private:
  ClientPanel* panel_ = nullptr;
};
}  // namespace

int setup_run_main_window() {
  if (!platform::ev_start_gui()) return 0;
  MainWindow window;
  platform::ev_on_terminate([&window] { window.close(); });
  if (!window.panel()) return 0;
  setup_start_test_driver();
  platform::ev_run();
  return 0;
}
