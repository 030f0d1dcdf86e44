// The users list and the user item dialog: a user tied to a workstation, with an optional
// connection of its own.
#include "setup/users_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/text.h"
#include "job/config_tables.h"
#include "setup/table_sync.h"
#include "setup/user_prop_dialog.h"
#include "store/table.h"

using namespace core;
using namespace store;
using namespace job;

namespace setup {

namespace {
// The edits of users.t: control id, label, field; the first two sit in the upper part.
struct EditField {
  int id;
  const char* label;
  const char* field;
};
// The constructor uses these by position: entry 0 becomes the key edit handed to finish_opening,
// entry 1 the description. QT_TRANSLATE_NOOP only marks the labels, and tr(e.label) translates
// them when the row is built, so the context must stay "UserItemDialog".
constexpr EditField kUpperEdits[] = {{10065, QT_TRANSLATE_NOOP("UserItemDialog", "Användar-id"), "ID"},
                                     {10066, QT_TRANSLATE_NOOP("UserItemDialog", "Beskrivning"), "INFO"}};
// Entry 10110, the password, is created, limited and enabled with the others, but the loops that
// load and store plain text skip it because password_ handles it. Another field that needs special
// treatment must be left out of both loops too.
constexpr EditField kConnectionEdits[] = {
    {10115, QT_TRANSLATE_NOOP("UserItemDialog", "Uppladdning, flaggor"), "IMPFLAGS"},
    {10102, QT_TRANSLATE_NOOP("UserItemDialog", "Värd"), "URLSITE"},
    {10103, QT_TRANSLATE_NOOP("UserItemDialog", "Sökväg"), "URLPATH"},
    {10109, QT_TRANSLATE_NOOP("UserItemDialog", "Företags-id"), "COMPANYID"},
    {10105, QT_TRANSLATE_NOOP("UserItemDialog", "Användarnamn"), "LOGIN"},
    {10110, QT_TRANSLATE_NOOP("UserItemDialog", "Lösenord"), "PASSWORD"},
    {10107, QT_TRANSLATE_NOOP("UserItemDialog", "Prametrar"), "PARAMETERS"},
    {10108, QT_TRANSLATE_NOOP("UserItemDialog", "Test parametrar"), "TESTPAR"},
    {10131, QT_TRANSLATE_NOOP("UserItemDialog", "Epost, notifiering"), "EMAIL"},
};
constexpr int kKeyReadLen = 49;
}  // namespace

UsersListDialog::UsersListDialog(QWidget* parent)
    : ListDialog({.resource = "USERSETUP",
                  .title = tr("Användare"),
                  .display_field = "INFO",
                  .key_field = "ID",
                  .list_id = 10005,
                  .picture_id = 100,
                  .bitmap = "VUSERS",
                  .texts = {tr("Knyt användare till arbetsstation"), tr("Användare:")},
                  .mnemonics = true,
                  .detail_title = {}},
                 parent) {
  auto* standard = setup_id(new QPushButton(tr("Standard uppkoppling"), this), 10117);
  standard->setAutoDefault(false);
  extra_buttons()->addWidget(standard);
  connect(standard, &QPushButton::clicked, this,
          [this] { setup_run_dialog("USERPROP", [this] { return std::make_unique<UserPropDialog>(this); }); });
  TableHandle users = setup_table(kUsersTable);
  TableHandle wkst = setup_table(kWkstTable);
  // Both tables are required, since a user item picks its workstation from wkst.t. If either is
  // null the list is opened with null, even when users.t itself was found.
  open_table(users && wkst ? users : nullptr);
}

// The cast relies on the factory above it building a UserItemDialog, so the two lambdas must name
// the same class.
int UsersListDialog::run_item(bool add) {
  return setup_run_dialog(
      "USERITEM", [this, add] { return std::make_unique<UserItemDialog>(table(), add, this); },
      [](QDialog& d) { return int(static_cast<UserItemDialog&>(d).result_code()); });
}

// The order matters here: the widgets are built first, then the workstation list is filled, then
// the record is shown, and the signals are connected last so that loading does not trigger them.
UserItemDialog::UserItemDialog(TableHandle users, bool add, QWidget* parent)
    : ItemDialog("USERITEM", tr("Användare, egenskaper"), users, add, parent) {
  auto* upper = new QFormLayout;
  body()->addLayout(upper);
  auto edit = [this](QFormLayout* form, const EditField& e) {
    auto* w = setup_id(new QLineEdit(this), e.id);
    form->addRow(tr(e.label), w);
    setup_limit(w, table(), e.field);
    return w;
  };
  QLineEdit* key = edit(upper, kUpperEdits[0]);
  edit(upper, kUpperEdits[1]);
  auto* workstation = setup_id(new QComboBox(this), 10067);
  upper->addRow(tr("Arbetsstation"), workstation);
  // The index in this list is the number kept in USE, so entries may be added at the end but not
  // reordered.
  use_ = setup_id(new QComboBox(this), 10101);
  use_->addItems({tr("0 - Use default"), tr("1 - Use this description")});
  upper->addRow(tr("Användning"), use_);
  enlarge_button_ = setup_id(new QPushButton(tr("Uppkoppling >>"), this), 10111);
  enlarge_button_->setAutoDefault(false);
  upper->addRow(QString(), enlarge_button_);

  connection_ = new QWidget(this);
  auto* lower = new QFormLayout(connection_);
  lower->setContentsMargins(0, 0, 0, 0);
  auto* upload = setup_id(new QComboBox(connection_), 10113);
  upload->addItem(tr("0 - Any upload file"));
  lower->addRow(tr("Uppladdning"), upload);
  for (const EditField& e : kConnectionEdits) edit(lower, e);
  body()->addWidget(connection_);
  connection_->hide();
  // Needs the edit 10110, which the loop over kConnectionEdits has just created.
  password_ = std::make_unique<PasswordField>(control<QLineEdit>(10110));

  // The workstations in table order; their ids are what the user record stores.
  if (TableHandle wkst = tb_find(kWkstTable)) {
    setup_sync(wkst);
    // Both containers grow in the same pass, so entry i of the list belongs to
    // workstation_ids_[i]. The walk moves the current record of wkst.t.
    for (TbResult rc = tb_first(wkst); rc == TbResult::kOk; rc = tb_next(wkst)) {
      workstation_ids_.push_back(field_text(wkst, "ID"));
      workstation->addItem(setup_qt(field_text(wkst, "INFO")));
    }
  }
  workstation->setCurrentIndex(workstation->count() > 0 ? 0 : -1);
  upload->setCurrentIndex(0);

  if (add_mode()) {
    item_clear_buffer(table());
  } else {
    for (const EditField& e : kUpperEdits) control<QLineEdit>(e.id)->setText(setup_qt(field_text(table(), e.field)));
    for (const EditField& e : kConnectionEdits)
      if (e.id != 10110) control<QLineEdit>(e.id)->setText(setup_qt(field_text(table(), e.field)));
    // The first workstation with the stored id is selected. An id that wkst.t lacks leaves the
    // list without a selection, which store_controls saves as the first workstation.
    std::string stored = field_text(table(), "WORKST");
    int at = -1;
    for (size_t i = 0; i < workstation_ids_.size(); ++i)
      if (workstation_ids_[i] == stored) {
        at = int(i);
        break;
      }
    workstation->setCurrentIndex(at);
    long use = field_number(table(), "USE");
    // A USE outside the list falls back to 0: with two entries, 1 is kept while 2 or -1 selects
    // entry 0.
    use_->setCurrentIndex(use >= 0 && use < use_->count() ? int(use) : 0);
  }
  // Runs in both modes, and after item_clear_buffer when adding, so that a new user does not start
  // from the password of the record that was in the buffer.
  password_->load(table(), "PASSWORD");

  connect(enlarge_button_, &QPushButton::clicked, this, [this] { enlarge(); });
  connect(use_, &QComboBox::currentIndexChanged, this, [this] { enable_connection(); });
  // The signal was connected after use_ got its value, so the first state has to be set by hand.
  enable_connection();
  if (use_->currentIndex() > 0) enlarge();
  finish_opening(key, "ID", kKeyReadLen);
}

// An empty id makes the default user, which jobs of users missing from the list print as:
// there is one at most, and it is made only when the administrator says so.
bool UserItemDialog::key_acceptable(const std::string& key) {
  if (!key.empty()) return true;
  TableHandle t = table();
  int index = tb_fieldindex(t, "ID");
  for (int n = 1; n <= tb_used(t); ++n) {
    std::string id;
    tb_getfrom(t, index, tb_record(t, n), id);
    // Trailing blanks are cut before the test, so an id made of blanks alone also counts as the
    // default user. The records are numbered from 1.
    if (txt_trim_right(id).empty()) {
      refuse(tr("Kan inte utföra: standardanvändaren (den med tomt Användar-id) finns redan"),
             control<QLineEdit>(10065));
      return false;
    }
  }
  if (setup_question(setup_cp(tr("Ett tomt Användar-id gör användaren till standardanvändare: jobb från användare "
                                 "som saknas i listan skrivs ut som den. Fortsätta?"))))
    return true;
  // The administrator has just answered the question, so no further message is given.
  refuse_quietly(control<QLineEdit>(10065));
  return false;
}

// isHidden() reflects the explicit hide() and show() calls, so it gives the right answer even
// before the dialog is on screen, where isVisible() would still be false.
bool UserItemDialog::enlarged() const { return !connection_->isHidden(); }

// One way only: the button is disabled afterwards and nothing hides the part again.
void UserItemDialog::enlarge() {
  connection_->show();
  enlarge_button_->setEnabled(false);
  adjustSize();
}

void UserItemDialog::enable_connection() {
  bool on = use_->currentIndex() > 0;
  control<QComboBox>(10113)->setEnabled(on);
  // Disabling keeps the texts, and store_controls saves them whatever USE says, so switching back
  // to the default does not lose the connection.
  for (const EditField& e : kConnectionEdits) control<QLineEdit>(e.id)->setEnabled(on);
}

bool UserItemDialog::store_controls() {
  TableHandle t = table();
  // Comes first so that a refused password returns before the other fields are written to the
  // record.
  if (!password_->store(t, "PASSWORD")) return false;
  for (const EditField& e : kUpperEdits) tb_set(t, e.field, setup_cp(control<QLineEdit>(e.id)->text()));
  int at = control<QComboBox>(10067)->currentIndex();
  std::string workstation;
  // No selection falls back to the first workstation, and an empty wkst.t stores an empty id. With
  // three ids, index 2 stores the third and index -1 the first.
  if (!workstation_ids_.empty())
    workstation = workstation_ids_[at >= 0 && size_t(at) < workstation_ids_.size() ? at : 0];
  tb_set(t, "WORKST", workstation);
  tb_set(t, "USE", std::to_string(use_->currentIndex() < 0 ? 0 : use_->currentIndex()));
  tb_set(t, "IMPID", "UPLOAD");
  for (const EditField& e : kConnectionEdits)
    if (e.id != 10110) tb_set(t, e.field, setup_cp(control<QLineEdit>(e.id)->text()));
  return true;
}

}  // namespace setup
