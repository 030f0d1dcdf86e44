// The list dialog pattern: one line per record of a table, with Modifiera, Addera and Radera
// opening the item dialog or deleting a record.
#pragma once
#include <QString>
#include <string>
#include <vector>

#include "setup/setup_dialog.h"

class QListWidget;
class QPushButton;
class QVBoxLayout;

// Button ids shared by the setup dialogs.
enum SetupButtonId {
  kIdOk = 1,
  kIdCancel = 2,
  kIdModify = 10002,
  kIdAdd = 10003,
  kIdDelete = 10004,
  kIdApply = 10008,
};

struct ListDialogSpec {
  const char* resource = "";
  QString title;
  const char* display_field = "";
  const char* key_field = "";
  int list_id = 0;
  int picture_id = 100;
  const char* bitmap = "";
  std::vector<QString> texts;  // the texts above the list; the last one labels the list
  bool mnemonics = false;      // "&Modifiera" rather than "Modifiera"
};

class ListDialog : public SetupDialog {
 public:
  ListDialog(const ListDialogSpec& spec, QWidget* parent);
  bool changed() const { return changed_; }
  Table* table() const { return table_; }
  QListWidget* list() const { return list_; }

 protected:
  // Shows table (null: the dialog stays empty) and selects the first line.
  void open_table(Table* table);
  // Runs the item dialog for the current record (add false) or a new one; its result.
  virtual int run_item(bool add) = 0;
  // Room for the buttons of one list dialog, between Radera and OK.
  QVBoxLayout* extra_buttons() const { return extra_; }

 private:
  void fill();
  void select(int row);
  void item(bool add);
  void remove();
  void enable_record_buttons(bool on);

  ListDialogSpec spec_;
  Table* table_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* modify_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QVBoxLayout* extra_ = nullptr;
  bool changed_ = false;
};
