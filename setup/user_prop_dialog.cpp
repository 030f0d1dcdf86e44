// The standard connection and proxy settings used for users without a connection of their own.
#include "setup/user_prop_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "job/config_tables.h"
#include "setup/list_dialog.h"
#include "setup/table_sync.h"
#include "store/table.h"

using namespace store;
using namespace job;

namespace setup {

namespace {
struct EditField {
  int id;
  const char* label;
  const char* field;
  bool proxy;  // of tovprop.t, else of tovsetup.t
};
constexpr EditField kEdits[] = {
    {10119, QT_TRANSLATE_NOOP("UserPropDialog", "Uppladdning, flaggor"), "IMPFLAGS", false},
    {10120, QT_TRANSLATE_NOOP("UserPropDialog", "Värd"), "URLSITE", false},
    {10121, QT_TRANSLATE_NOOP("UserPropDialog", "Sökväg"), "URLPATH", false},
    {10137, QT_TRANSLATE_NOOP("UserPropDialog", "Proxy adress"), "PROXYURL", true},
    {10122, QT_TRANSLATE_NOOP("UserPropDialog", "Företags-id"), "COMPANYID", false},
    {10123, QT_TRANSLATE_NOOP("UserPropDialog", "Användarnamn"), "LOGIN", false},
    {10124, QT_TRANSLATE_NOOP("UserPropDialog", "Lösenord"), "PASSWORD", false},
    {10125, QT_TRANSLATE_NOOP("UserPropDialog", "Parametrar"), "PARAMETERS", false},
    {10126, QT_TRANSLATE_NOOP("UserPropDialog", "Test parametrar"), "TESTPAR", false},
    {10130, QT_TRANSLATE_NOOP("UserPropDialog", "Epost, notifiera"), "EMAIL", false},
};

// Reads the first record into the buffer; an empty buffer when the table has none yet.
void open_record(TableHandle t) {
  if (t && tb_first(t) != TbResult::kOk) (void)tb_clear(t);
}

// The table's one record; empty when there is none (or no table).
std::string first_record(TableHandle t) { return t ? setup_record(t, 1) : std::string(); }

// Whether another window saved something else than what the dialog read and would write.
bool changed_elsewhere(TableHandle t, const std::string& read) {
  if (!t) return false;
  std::string disk = first_record(t), mine = setup_buffer(t);
  return disk != read && disk != mine && mine != read;
}

// Writes the buffer as the table's one record and saves the table; a record the dialog did
// not change stays as another window may have saved it.
void write_record(TableHandle t, const std::string& read) {
  if (!t || setup_buffer(t) == read) return;
  if (tb_used(t) == 0) {
    if (tb_used(t) >= tb_capacity(t)) tb_grow(t, 1);
    (void)tb_append(t);
  } else {
    tb_setcurrent(t, 1);
    (void)tb_store(t);
  }
  tb_save(t);
}
}  // namespace

UserPropDialog::UserPropDialog(QWidget* parent) : SetupDialog("USERPROP", tr("Standard egenskaper"), parent) {
  setup_ = setup_table(kTovsetupTable);
  prop_ = setup_table(kTovpropTable);
  setup_sync(setup_);
  setup_sync(prop_);
  read_setup_ = first_record(setup_);
  read_prop_ = first_record(prop_);
  open_record(setup_);
  open_record(prop_);

  auto* outer = new QVBoxLayout(this);
  auto* intro = new QLabel(tr("Standard egenskaper. För användardef. egenskaper så välj en användare"), this);
  intro->setWordWrap(true);
  outer->addWidget(intro);
  auto* form = new QFormLayout;
  outer->addLayout(form);
  auto* upload = setup_id(new QComboBox(this), 10118);
  upload->addItem(tr("0 - Any upload file"));
  upload->setCurrentIndex(0);
  form->addRow(tr("Uppladdning, mod"), upload);
  for (const EditField& e : kEdits) {
    if (e.id == 10137) {
      proxy_use_ = setup_id(new QCheckBox(tr("Använd proxy"), this), 10136);
      form->addRow(QString(), proxy_use_);
    }
    TableHandle t = e.proxy ? prop_ : setup_;
    auto* w = setup_id(new QLineEdit(this), e.id);
    form->addRow(tr(e.label), w);
    if (t) {
      setup_limit(w, t, e.field);
      if (e.id != 10124) w->setText(setup_qt(field_text(t, e.field)));
    }
  }
  password_ = std::make_unique<PasswordField>(control<QLineEdit>(10124));
  if (setup_) password_->load(setup_, "PASSWORD");
  if (prop_) proxy_use_->setChecked(field_number(prop_, "PROXYUSE") != 0);
  control<QLineEdit>(10137)->setEnabled(proxy_use_->isChecked());

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto button = [this, buttons](const QString& text, ControlId id) {
    auto* b = setup_id(new QPushButton(text, this), id);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* ok = button(tr("OK"), SetupButtonId::kIdOk);
  QPushButton* cancel = button(tr("Avbryt"), SetupButtonId::kIdCancel);
  apply_ = button(tr("Utför"), SetupButtonId::kIdApply);
  // Enter anywhere in the dialog is OK.
  ok->setDefault(true);
  outer->addLayout(buttons);

  connect(proxy_use_, &QCheckBox::toggled, this, [this](bool on) { control<QLineEdit>(10137)->setEnabled(on); });
  for (QLineEdit* e : findChildren<QLineEdit*>())
    connect(e, &QLineEdit::textChanged, this, [this] { apply_->setEnabled(true); });
  connect(proxy_use_, &QCheckBox::toggled, this, [this] { apply_->setEnabled(true); });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (apply()) accept();
  });
  connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  apply_->setEnabled(false);
}

bool UserPropDialog::apply() {
  if (setup_) {
    if (!password_->store(setup_, "PASSWORD")) return false;
    tb_set(setup_, "IMPID", "UPLOAD");
  }
  for (const EditField& e : kEdits) {
    TableHandle t = e.proxy ? prop_ : setup_;
    if (t && e.id != 10124) tb_set(t, e.field, setup_cp(control<QLineEdit>(e.id)->text()));
  }
  if (prop_) tb_set(prop_, "PROXYUSE", proxy_use_->isChecked() ? "1" : "0");
  // Another window may have saved the settings since this one read them.
  setup_sync(setup_);
  setup_sync(prop_);
  if ((changed_elsewhere(setup_, read_setup_) || changed_elsewhere(prop_, read_prop_)) &&
      !setup_ask_overwrite(setup_cp(windowTitle()))) {
    reject();  // theirs stays
    return false;
  }
  write_record(setup_, read_setup_);
  write_record(prop_, read_prop_);
  read_setup_ = first_record(setup_);
  read_prop_ = first_record(prop_);
  apply_->setEnabled(false);
  return true;
}

}  // namespace setup
