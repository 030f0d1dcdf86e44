// The papers list ("PAPERS") and the paper item dialog ("WPAPITEM") over paper.t.
#pragma once
#include "setup/item_dialog.h"

class QLineEdit;

namespace setup {

class PapersListDialog : public ListDialog {
  Q_DECLARE_TR_FUNCTIONS(PapersListDialog)

 public:
  explicit PapersListDialog(QWidget* parent = nullptr);

 protected:
  int run_item(bool add) override;
  QString delete_note() override;
};

// The size of one label: page size divided by the label count, rounded towards zero (0 when
// the count is 0 or less).
long paper_label_size(long page, long count);

class PaperItemDialog : public ItemDialog {
  Q_DECLARE_TR_FUNCTIONS(PaperItemDialog)

 public:
  PaperItemDialog(store::TableHandle papers, bool add, QWidget* parent = nullptr);

 protected:
  bool store_controls() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void type_rules();
  // Recomputes one label size (height when vertical) into the record buffer and its edit.
  void compute_label_size(bool vertical);

  long entered_value_ = 0;  // the value of the focused size edit when the focus came
};

}  // namespace setup
