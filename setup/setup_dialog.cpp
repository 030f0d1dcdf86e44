// The shared conventions of the setup dialogs: reports from string resources, the warning and
// question boxes, table lookup, the base dialog and edit helpers.
#include "setup/setup_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QVariant>

#include "app/boxes.h"
#include "app/text.h"
#include "platform/text_utf8.h"
#include "setup/test_driver.h"
#include "store/table.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace setup {

namespace {
// Installed by a program or a test for as long as the window's QApplication lives.
DialogShownHook g_hook;
}  // namespace

// A null widget and one without the property both answer 0, which is no PaneKind, so callers may
// pass a widget they did not find.
int setup_pane_kind(const QWidget* w) {
  QVariant v = w ? w->property(kToolbarMessage) : QVariant();
  return v.isValid() ? v.toInt() : 0;
}

void setup_set_pane_kind(QWidget* w, PaneKind kind) { w->setProperty(kToolbarMessage, int(kind)); }

std::string setup_string(int id) {
  switch (id) {
    case 4000:
      return "Cannot run ";
    case 4001:
      return "Cannot create dialog box ";
    case 4002:
      return "Cannot load menu ";
    case 4003:
      return "Cannot load icon ";
    case 4004:
      return "Cannot load bitmap ";
    case 4005:
      return "Cannot create window ";
    default:
      return {};
  }
}

bool setup_report(int id, std::string_view extra, platform::BoxIcon icon) {
  platform::BoxRequest r;
  r.caption = "Brindlemarch";
  // An id without a string gives an empty text, and the branch below relies on that to tell it
  // from a known one.
  r.text = txt_copy(setup_string(id), 200);
  if (r.text.empty()) {
    r.text = "Cannot load string.";
    r.icon = platform::BoxIcon::Error;
    platform::msgbox_show(r);
    return false;
  }
  // The 1 counts the blank. A text of 25 characters leaves room for 174 of extra; a longer extra
  // is left out whole, not cut, and the box still shows and returns true.
  if (r.text.size() + 1 + extra.size() <= 200) {
    r.text += ' ';
    r.text += extra;
  }
  r.icon = icon;
  platform::msgbox_show(r);
  return true;
}

void setup_warning(std::string_view text, std::string_view detail) { box_notice(text, detail); }

bool setup_question(std::string_view text) { return box_question(text, false); }

void setup_tell(const QString& text, bool failure) {
  platform::BoxRequest r;
  r.text = setup_cp(text);
  r.icon = failure ? platform::BoxIcon::Exclamation : platform::BoxIcon::Information;
  platform::msgbox_show(r);
}

TableHandle setup_table(const char* description_file) {
  if (TableHandle t = tb_find(description_file)) return t;
  if (vfh_exists(description_file) != 0) return nullptr;
  return tb_open(description_file);
}

RecordKeeper::RecordKeeper(TableHandle t) : table_(t) {
  if (!tb_valid(t)) return;
  current_ = tb_current(t);
  for (int i = 0; i < tb_fieldcount(t); ++i) fields_.push_back(tb_get(t, i));
}

RecordKeeper::~RecordKeeper() {
  if (!tb_valid(table_)) return;
  // The record is set before the fields, so that the buffer ends with the kept values whatever the
  // move put there. With no current record (0) only the fields are put back.
  if (current_ > 0) tb_setcurrent(table_, current_);
  for (int i = 0; i < int(fields_.size()); ++i) tb_set(table_, i, fields_[size_t(i)]);
}

QString setup_qt(std::string_view cp1252) { return QString::fromStdString(platform::cp1252_to_utf8(cp1252)); }

std::string setup_cp(const QString& text) { return platform::utf8_to_cp1252(text.toStdString()); }

SetupDialog::SetupDialog(const char* resource_name, const QString& title, QWidget* parent) : QDialog(parent) {
  setObjectName(resource_name);
  setWindowTitle(title);
  setup_set_pane_kind(this, PaneKind::kPaneDialog);
}

QWidget* setup_focus_first_field(QWidget* dialog) {
  QWidget* list = nullptr;
  // The focus chain is a ring: the walk starts after the dialog and ends when it comes round to
  // it. isVisibleTo asks whether a widget would show along with the dialog, so the answer holds
  // before the dialog is on screen too.
  for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
    if (!w->isEnabled() || !w->isVisibleTo(dialog) || !(w->focusPolicy() & Qt::TabFocus)) continue;
    if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly()) {
      e->setFocus(Qt::OtherFocusReason);
      return e;
    }
    // Only the first list is remembered, and the walk goes on, since an edit further along still
    // wins over it.
    if (!list && qobject_cast<QListWidget*>(w)) list = w;
  }
  if (list) list->setFocus(Qt::OtherFocusReason);
  return list;
}

void SetupDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first show chooses the focus; a dialog hidden and shown again keeps the focus it had.
  if (!shown_before_) {
    shown_before_ = true;
    QWidget* first = setup_focus_first_field(this);
    // Only an edit needs the filter against selecting its text. With a list, or nothing found,
    // first_field_ stays null and eventFilter passes everything on.
    if (qobject_cast<QLineEdit*>(first)) {
      first_field_ = first;
      first_field_->installEventFilter(this);
    }
  }
  setup_event_shown(windowTitle().toUtf8().constData());
  if (g_hook && isModal()) {
    // Run the hook from the dialog's own loop, as a user acting on the shown dialog would.
    QTimer::singleShot(0, this, [this] {
      // Tested again because the hook may have been taken away between the show and this turn of
      // the loop.
      if (g_hook) g_hook(this);
    });
  }
}

// The window system hands the focus over as if it came by Tab once the window is active, and
// an edit then selects all its text: the first keystroke would replace what the record
// holds. The first field gets its focus as given instead, with the cursor at the end.
bool SetupDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == first_field_ && event->type() == QEvent::FocusIn) {
    auto* f = static_cast<QFocusEvent*>(event);
    // Only the first focus: the filter stays (a dialog may watch the field for its own ends).
    QWidget* field = first_field_;
    // Cleared before the replacement event is sent: that event passes this filter too and has to
    // reach the edit.
    first_field_ = nullptr;
    if (f->reason() == Qt::TabFocusReason || f->reason() == Qt::BacktabFocusReason) {
      QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
      QCoreApplication::sendEvent(field, &plain);
      // True keeps the original event from the edit, which would otherwise select its text after
      // all.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void setup_set_dialog_hook(DialogShownHook hook) { g_hook = std::move(hook); }

// An empty make and a make that returns null end the same way, with the report and -1. The result
// function reads the dialog's widgets after exec, while d still owns the dialog; it is destroyed
// on return.
int setup_run_dialog(const char* resource_name, const std::function<std::unique_ptr<QDialog>()>& make,
                     const std::function<int(QDialog&)>& result) {
  std::unique_ptr<QDialog> d = make ? make() : nullptr;
  if (!d) {
    setup_report(4001, resource_name, platform::BoxIcon::Error);
    return -1;
  }
  int code = d->exec();
  return result ? result(*d) : code;
}

void setup_upper_case(QLineEdit* edit) {
  // textEdited comes only from the user's editing, so the setText below does not call this again.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    QString upper = text.toUpper();
    if (upper == text) return;
    // setText moves the cursor to the end, so its place is put back. Typing b between A and C
    // gives "AbC" with the cursor at 2; the text becomes "ABC" and the cursor stays at 2.
    int pos = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(pos);
  });
}

void setup_limit(QLineEdit* edit, TableHandle t, const char* field) {
  int len = tb_fieldlen(t, tb_fieldindex(t, field));
  if (len > 0) edit->setMaxLength(len);
}

void setup_select_starting(QComboBox* list, const std::string& stored) {
  // Handled apart because each entry begins with the empty text; in a list without entries the
  // loop's fallback would add a blank one.
  if (stored.empty()) {
    list->setCurrentIndex(0);
    return;
  }
  QString s = setup_qt(stored);
  // The first match in list order wins, even if a later entry equals stored exactly: "A4" takes
  // "A4 quer" when that comes before "A4".
  for (int i = 0; i < list->count(); ++i)
    if (list->itemText(i).startsWith(s, Qt::CaseInsensitive)) {
      list->setCurrentIndex(i);
      return;
    }
  list->addItem(s);
  list->setCurrentIndex(list->count() - 1);
}

}  // namespace setup
