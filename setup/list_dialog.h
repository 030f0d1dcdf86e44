// The list dialog pattern: one line per record of a table, with Modifiera, Addera and Radera
// opening the item dialog or deleting a record; the list follows what other windows save.
#pragma once
#include <QCoreApplication>
#include <QString>
#include <string>
#include <vector>

#include "setup/setup_dialog.h"

class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace setup {

// Button ids shared by the setup dialogs.
enum class SetupButtonId {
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
  QString detail_title;        // a second column beside each line (none when empty)
};

// The role of a line's second column in the list.
inline constexpr int kListDetailRole = Qt::UserRole + 1;

class ListDialog : public SetupDialog {
  Q_DECLARE_TR_FUNCTIONS(ListDialog)

 public:
  ListDialog(const ListDialogSpec& spec, QWidget* parent);
  bool changed() const { return changed_; }
  store::TableHandle table() const { return table_; }
  QListWidget* list() const { return list_; }

 protected:
  // Shows table (null: the dialog stays empty) and selects the first line.
  void open_table(store::TableHandle table);
  // Runs the item dialog for the current record (add false) or a new one; its result.
  virtual int run_item(bool add) = 0;
  // Room for the buttons of one list dialog, between Radera and OK.
  QVBoxLayout* extra_buttons() const { return extra_; }
  // Before the lines are (re)made: a dialog with a second column gathers what it shows.
  virtual void prepare_details() {}
  // The second column of the record in the record buffer.
  virtual QString detail() { return {}; }
  // What the delete question says first about the record in the record buffer (for example
  // who still uses it); empty for nothing.
  virtual QString delete_note() { return {}; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* e) override;

 private:
  void fill();
  void select(int row);
  // Reads the table again when another window saved it and shows it with the line of the same
  // key selected (else the line at the same place); true when it read it again. Nothing while
  // an item dialog or a question of this list is open.
  bool refresh();
  // The record of these bytes, else the first of this key; 0 when there is neither.
  int find_again(const std::string& bytes, const std::string& key) const;
  // Selects the line of that record, else the line fallback (or the last one).
  void select_again(const std::string& bytes, const std::string& key, int fallback);
  // The key of the record of a line, as the table held it when the lines were made.
  std::string line_key(int row) const;
  void item(bool add);
  void remove();
  void enable_record_buttons(bool on);

  ListDialogSpec spec_;
  store::TableHandle table_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* modify_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QVBoxLayout* extra_ = nullptr;
  bool changed_ = false;
  bool busy_ = false;
};

// How often an open list looks whether its table file changed on disk.
inline constexpr int kListWatchMs = 1000;

}  // namespace setup
