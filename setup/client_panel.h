// The setup panel "CLIENT": the main window's client panel, whose buttons open the dialogs
// that maintain the configuration tables.
#pragma once
#include <QCoreApplication>
#include <QWidget>

class QMainWindow;

namespace setup {

class ClientPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(ClientPanel)

 public:
  explicit ClientPanel(QMainWindow* window);
  // Set when "Stäng" or the window's close asked the program to end.
  bool closing() const { return closing_; }
  void mark_closing() { closing_ = true; }

 private:
  QMainWindow* window_;
  bool closing_ = false;
};

// Creates the panel as the client panel of window, replacing an earlier one; null (after the
// report of string 4001) when it cannot be made.
ClientPanel* setup_open_panel(QMainWindow* window);

}  // namespace setup
