// The main window frame on Qt Widgets, holding the setup panel.
#include "setup/main_window.h"

#include <QCloseEvent>
#include <QLayout>

#include "platform/events.h"
#include "setup/client_panel.h"
#include "setup/setup_dialog.h"
#include "setup/test_driver.h"
#include "setup/translation.h"

namespace setup {

SetupMainWindow::SetupMainWindow() {
  setWindowTitle("Brindlemarch");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Hidden and disabled until the panel has set itself up.
  setEnabled(false);
  panel_ = setup_open_panel(this);
  // No sizing border: the window is as large as its panel wants, and stays so.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void SetupMainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  setup_event_shown("Brindlemarch");
}

void SetupMainWindow::closeEvent(QCloseEvent* e) {
  // The panel learns first that the program is closing.
  if (panel_) panel_->mark_closing();
  e->accept();
  platform::ev_quit(0);
}

int setup_run_main_window() {
  if (!platform::ev_start_gui()) return 0;
  setup_install_translation();
  SetupMainWindow window;
  platform::ev_on_terminate([&window] { window.close(); });
  if (!window.panel()) return 0;
  setup_start_test_driver();
  platform::ev_run();
  return 0;
}

}  // namespace setup
