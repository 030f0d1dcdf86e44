// What every setup dialog shares: the string-resource reports, the warning and question boxes,
// the base dialog with its pane kind, control lookup by id and the texts at the Qt boundary.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/msgbox.h"
#include "store/table_handle.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace setup {

// A control's id: the number that names it among its dialog's children. A dialog names its
// ids in a scoped enum; a plain number is an id the resource gives.
struct ControlId {
  int value;
  constexpr ControlId(int id) : value(id) {}
  template <class Id>
  requires std::is_enum_v<Id>
  constexpr ControlId(Id id) : value(static_cast<int>(id)) {}
};

// Pane kinds answered to "BLDToolbarMessage".
enum class PaneKind { kPaneTop = 1, kPaneBottom = 2, kPaneLeft = 3, kPaneRight = 4, kPaneClient = 5, kPaneDialog = 6 };
inline constexpr const char* kToolbarMessage = "BLDToolbarMessage";
inline constexpr const char* kHelpMessage = "BLDHelpMessage";
// The pane kind a window of the main window answers (0 for one that does not answer).
int setup_pane_kind(const QWidget* w);
void setup_set_pane_kind(QWidget* w, PaneKind kind);

// The string resources of the setup window (4000 to 4005); empty when there is no such string.
std::string setup_string(int id);
// Shows string id, a blank and extra (when that stays within 200 characters) with caption
// "Brindlemarch". An unknown id shows "Cannot load string." and returns false.
bool setup_report(int id, std::string_view extra, platform::BoxIcon icon);

// The warning box of the dialogs: text (at most 255 characters), detail, empty caption.
void setup_warning(std::string_view text, std::string_view detail = {});
// The delete confirmation: Yes and No with No as the default; true for Yes.
bool setup_question(std::string_view text);
// A box that tells what happened: text, empty caption, information icon (exclamation when
// it is a failure).
void setup_tell(const QString& text, bool failure = false);
inline constexpr const char* kDuplicateIdText = "Cannot apply due to duplicate Id";
inline constexpr const char* kDeleteQuestion = "Do you want to delete '%s' from the list? (Cannot be undone)";

// A setup table: the loaded one of that description file, else loaded from its file; null when
// neither can be had.
store::TableHandle setup_table(const char* description_file);

// Keeps a table's current record and record buffer through work that reads the table from
// its first record to its last (loading the settings registries): both are as they were
// when the keeper goes.
class RecordKeeper {
 public:
  explicit RecordKeeper(store::TableHandle t);
  ~RecordKeeper();
  RecordKeeper(const RecordKeeper&) = delete;
  RecordKeeper& operator=(const RecordKeeper&) = delete;

 private:
  store::TableHandle table_;
  int current_ = 0;
  std::vector<std::string> fields_;
};

// Texts between the tables (Windows-1252) and the widgets (UTF-8).
QString setup_qt(std::string_view cp1252);
std::string setup_cp(const QString& text);

// Base of the setup dialogs: resource name as object name, pane kind 6, and a hook that tests
// use to act on a modal dialog as soon as its loop runs.
class SetupDialog : public QDialog {
 public:
  SetupDialog(const char* resource_name, const QString& title, QWidget* parent);
  template <class W>
  W* control(ControlId id) const {
    return findChild<W*>(QString::number(id.value));
  }

 protected:
  // The first time the dialog shows, its first editable field gets the focus.
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool shown_before_ = false;
  QWidget* first_field_ = nullptr;  // until it has had the focus once
};
// Gives the focus to the first enabled edit that can be typed into, in tab order, else to
// the first list; the widget, or null when the dialog has neither.
QWidget* setup_focus_first_field(QWidget* dialog);
using DialogShownHook = std::function<void(QDialog*)>;
void setup_set_dialog_hook(DialogShownHook hook);

// Runs a modal setup dialog made by make; when it cannot be made, reports string 4001 with the
// resource name and returns -1. Otherwise returns what result says of the closed dialog (the
// exec result when result is empty).
int setup_run_dialog(const char* resource_name, const std::function<std::unique_ptr<QDialog>()>& make,
                     const std::function<int(QDialog&)>& result = {});

// Gives a control its id as object name (tests and lookups find it by that).
template <class W>
W* setup_id(W* w, ControlId id) {
  w->setObjectName(QString::number(id.value));
  return w;
}
// An edit that turns what is typed into upper case.
void setup_upper_case(QLineEdit* edit);
// Limits an edit to the width of a field of t.
void setup_limit(QLineEdit* edit, store::TableHandle t, const char* field);
// Selects the first entry that begins with stored (case ignored); the first entry when stored
// is empty. A stored value that no entry begins with gets an entry of its own, so that the
// next apply keeps it.
void setup_select_starting(QComboBox* list, const std::string& stored);

}  // namespace setup
