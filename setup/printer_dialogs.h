// The printers list ("WPRI") and the printer item dialog ("WPRITEM") over printer.t.
#pragma once
#include "setup/item_dialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;

class PrintersListDialog : public ListDialog {
 public:
  explicit PrintersListDialog(QWidget* parent = nullptr);

 protected:
  int run_item(bool add) override;
};

class PrinterItemDialog : public ItemDialog {
 public:
  PrinterItemDialog(Table* printers, bool add, QWidget* parent = nullptr);

 protected:
  bool store_controls() override;

 private:
  void enable_controls();
  void choose_printer();
};
