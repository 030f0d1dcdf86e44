// The item dialog pattern: one record of a table edited in add or modify mode, applied with
// OK or Utför over what other windows saved meanwhile.
#pragma once
#include <QCoreApplication>
#include <string>

#include "setup/list_dialog.h"

class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace setup {

// Results of an item dialog.
enum class ItemResult { kItemNothing = 0, kItemByOk = 1, kItemByApply = 2 };

class ItemDialog : public SetupDialog {
  Q_DECLARE_TR_FUNCTIONS(ItemDialog)

 public:
  // table holds the record to modify in its record buffer (add false) or gets a new one.
  ItemDialog(const char* resource, const QString& title, store::TableHandle table, bool add, QWidget* parent);
  ItemResult result_code() const { return result_; }
  bool add_mode() const { return add_; }
  store::TableHandle table() const { return table_; }
  QPushButton* apply_button() const { return apply_; }

 protected:
  // The layout that takes the dialog's own controls, above the buttons.
  QBoxLayout* body() const { return body_; }
  // Called last by the constructor of a dialog: the key edit, its field and how many of its
  // characters the duplicate check reads; clears the record buffer in add mode, disables the key in
  // modify mode, watches every control for changes and disables Utför.
  void finish_opening(QLineEdit* key, const char* key_field, int key_read_len);
  // Enables Utför (any change of a control).
  void mark_changed();
  // Writes the controls into the record buffer; false stops the apply (after refuse()).
  virtual bool store_controls() = 0;
  // Whether a new record may have this key (without its padding blanks); the default refuses
  // an empty one. A refusal has told the user why, through refuse().
  virtual bool key_acceptable(const std::string& key);
  // Tells the user why the apply stops, and which field gets the focus then.
  void refuse(const QString& why, QWidget* field);
  // The same when the user has just said no (nothing more to tell).
  void refuse_quietly(QWidget* field) { refused_field_ = field; }
  // The label of the key field, for the messages.
  QString key_label() const;

 private:
  bool apply();
  bool duplicate(const std::string& key) const;
  // The record to write in modify mode: the one this dialog read, wherever the table holds it
  // now. When another window changed or deleted it, the user says whether this one's goes in
  // its place: 0 to append it again, -1 when the other's stays (-2 when this dialog changed
  // nothing, or the other saved the same: nothing to ask or write).
  int place_record();

  store::TableHandle table_;
  bool add_;
  ItemResult result_ = ItemResult::kItemNothing;
  QBoxLayout* body_ = nullptr;
  QLineEdit* key_ = nullptr;
  std::string key_field_;
  int key_read_len_ = 0;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  QWidget* refused_field_ = nullptr;
  // The record as this dialog read it (modify mode) or last wrote it.
  std::string read_;
  bool declined_ = false;  // the user kept another window's record: the dialog closes
};

// The table's record buffer before an add-mode dialog fills its controls.
void item_clear_buffer(store::TableHandle t);

}  // namespace setup
