// The item dialog pattern shared by the user, workstation, printer and paper dialogs.
#include "setup/item_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/text.h"
#include "setup/table_sync.h"
#include "store/table.h"

using namespace core;
using namespace store;

namespace setup {

ItemDialog::ItemDialog(const char* resource, const QString& title, TableHandle table, bool add, QWidget* parent)
    : SetupDialog(resource, title, parent), table_(table), add_(add) {
  if (!add_) read_ = setup_record(table_, tb_current(table_));
  auto* outer = new QVBoxLayout(this);
  body_ = new QVBoxLayout;
  outer->addLayout(body_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto button = [this, buttons](const QString& text, ControlId id) {
    auto* b = setup_id(new QPushButton(text, this), id);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  ok_ = button(tr("OK"), SetupButtonId::kIdOk);
  cancel_ = button(tr("Avbryt"), SetupButtonId::kIdCancel);
  apply_ = button(tr("Utför"), SetupButtonId::kIdApply);
  // Enter anywhere in the dialog is OK.
  ok_->setDefault(true);
  outer->addLayout(buttons);

  // A refused apply leaves the result as it was, so that the list learns only of what was
  // written; the field it was refused for gets the focus (the key, unless said otherwise).
  auto run_apply = [this](ItemResult result) {
    ItemResult before = result_;
    result_ = result;
    refused_field_ = nullptr;
    if (apply()) return true;
    result_ = before;
    if (declined_) {
      // The other window's record stays; the list shows it.
      reject();
      return false;
    }
    QWidget* field = refused_field_ ? refused_field_ : key_;
    if (field && field->isEnabled()) field->setFocus();
    return false;
  };
  connect(ok_, &QPushButton::clicked, this, [this, run_apply] {
    if (run_apply(ItemResult::kItemByOk)) accept();
  });
  connect(apply_, &QPushButton::clicked, this, [run_apply] { run_apply(ItemResult::kItemByApply); });
  // Anything applied earlier with Utför stays.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void item_clear_buffer(TableHandle t) { (void)tb_clear(t); }

void ItemDialog::finish_opening(QLineEdit* key, const char* key_field, int key_read_len) {
  key_ = key;
  key_field_ = key_field;
  key_read_len_ = key_read_len;
  if (key_) key_->setEnabled(add_);
  for (QLineEdit* e : findChildren<QLineEdit*>()) connect(e, &QLineEdit::textChanged, this, [this] { mark_changed(); });
  for (QComboBox* c : findChildren<QComboBox*>())
    connect(c, &QComboBox::currentIndexChanged, this, [this] { mark_changed(); });
  for (QCheckBox* c : findChildren<QCheckBox*>()) connect(c, &QCheckBox::toggled, this, [this] { mark_changed(); });
  apply_->setEnabled(false);
}

void ItemDialog::mark_changed() { apply_->setEnabled(true); }

void ItemDialog::refuse(const QString& why, QWidget* field) {
  setup_warning(setup_cp(why));
  refused_field_ = field;
}

QString ItemDialog::key_label() const {
  // The key's label is the one its form row or grid cell shows.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->buddy() == key_) return QString(l->text()).remove('&');
  return tr("Id");
}

bool ItemDialog::key_acceptable(const std::string& key) {
  if (!key.empty()) return true;
  refuse(tr("Kan inte utföra: %1 får inte vara tomt").arg(key_label()), key_);
  return false;
}

namespace {
// What place_record answers when the record stays as another window saved it.
constexpr int kNothingToWrite = -2;

// The key as the duplicate check compares it: trailing blanks are padding in a stored field.
std::string compare_form(std::string_view text, int n) {
  std::string s = txt_trim_right(txt_copy(text, size_t(n)));
  txt_lower(s);
  return s;
}
}  // namespace

// Read from the stored records, so that the record buffer keeps what the controls will fill.
bool ItemDialog::duplicate(const std::string& key) const {
  int index = tb_fieldindex(table_, key_field_);
  if (index < 0) return false;
  std::string stored;
  for (int n = 1; n <= tb_used(table_); ++n) {
    tb_getfrom(table_, index, tb_record(table_, n), stored);
    if (compare_form(stored, key_read_len_) == key) return true;
  }
  return false;
}

int ItemDialog::place_record() {
  if (read_.empty()) return std::max(tb_current(table_), 1);
  if (int n = setup_find_record(table_, read_)) return n;
  std::string key = setup_record_key(table_, key_field_.c_str(), read_.data());
  int n = setup_find_key(table_, key_field_.c_str(), key);
  std::string mine = setup_buffer(table_);
  // Nothing of this dialog's to write over the other's, or the other saved just this: no question.
  if (mine == read_ || (n > 0 && setup_record(table_, n) == mine)) return kNothingToWrite;
  if (n > 0 ? setup_ask_overwrite(key) : setup_ask_save_again(key)) return n;
  declined_ = true;
  return -1;
}

bool ItemDialog::apply() {
  if (!tb_valid(table_)) return false;
  // The checks and the write work on what other windows saved meanwhile.
  setup_sync(table_);
  if (add_ && key_) {
    if (!key_acceptable(txt_trim_right(setup_cp(key_->text())))) return false;
    std::string key = compare_form(setup_cp(key_->text()), key_read_len_);
    if (duplicate(key)) {
      setup_warning(kDuplicateIdText);
      return false;
    }
  }
  if (!store_controls()) return false;
  int n = add_ ? 0 : place_record();
  if (n == kNothingToWrite) {
    apply_->setEnabled(false);
    return true;
  }
  if (n < 0) return false;
  if (n == 0) {
    if (tb_used(table_) >= tb_capacity(table_)) tb_grow(table_, 1);
    if (tb_append(table_) != TbResult::kOk) return false;
    add_ = false;
    if (key_) key_->setEnabled(false);
  } else if (tb_setcurrent(table_, n) != n || tb_store(table_) != TbResult::kOk) {
    return false;
  }
  tb_save(table_);
  read_ = setup_buffer(table_);
  apply_->setEnabled(false);
  return true;
}

}  // namespace setup
