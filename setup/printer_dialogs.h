// The printers list ("WPRI") and the printer item dialog ("WPRITEM") over printer.t.
#pragma once
#include <vector>

#include "platform/spool.h"
#include "setup/item_dialog.h"
#include "setup/output_target.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace setup {

class PrintersListDialog : public ListDialog {
  Q_DECLARE_TR_FUNCTIONS(PrintersListDialog)

 public:
  explicit PrintersListDialog(QWidget* parent = nullptr);

 protected:
  int run_item(bool add) override;
  // The state column: what the print server says of each printer's queue.
  void prepare_details() override;
  QString detail() override;
  QString delete_note() override;

 private:
  std::vector<platform::PrinterInfo> queues_;
};

// Control ids of the output target and the test print (beside the ids of the printer item).
enum class PrinterTargetId {
  kTargetKindId = 10201,
  kTargetQueueId = 10202,
  kTargetValueId = 10203,
  kTargetSerialId = 10204,
  kTargetSettingsId = 10205,
  kTestPrintId = 10210,
};

class PrinterItemDialog : public ItemDialog {
  Q_DECLARE_TR_FUNCTIONS(PrinterItemDialog)

 public:
  PrinterItemDialog(store::TableHandle printers, bool add, QWidget* parent = nullptr);
  // The target as the controls show it now.
  TargetChoice target_choice() const;

 protected:
  bool store_controls() override;

 private:
  void build_target(QFormLayout* form);
  void show_target(const TargetChoice& choice);
  void enable_controls();
  void choose_printer();
  void queue_chosen();
  void kind_changed();
  void kind_from_type();
  void show_kind_rows();
  void select_queue(const std::string& name);
  int type_code() const;
  void test_print();

  std::vector<platform::PrinterInfo> queues_;
  QFormLayout* target_form_ = nullptr;
  QLabel* value_label_ = nullptr;
  bool syncing_ = false;  // the type and the target kind follow each other once, not in a loop
};

}  // namespace setup
