// The main window "Brindlemarch": the frame of the setup window around the setup panel.
#pragma once
#include <QMainWindow>
#include <memory>

namespace setup {

class ClientPanel;

// The frame: a title, a system menu and a minimise box, and a size the panel gives it (it
// cannot be resized). Hidden and disabled until its panel shows it from the loop.
class SetupMainWindow : public QMainWindow {
 public:
  SetupMainWindow();
  ClientPanel* panel() const { return panel_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  ClientPanel* panel_ = nullptr;
};

// Shows the main window with its setup panel, in the user's language, and runs its loop
// until the window closes; returns 0.
int setup_run_main_window();

}  // namespace setup
