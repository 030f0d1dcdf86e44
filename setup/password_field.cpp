// Password edits of the setup dialogs over the per-user protection of stored secrets.
#include "setup/password_field.h"

#include <QLineEdit>
#include <string>

#include "job/config_tables.h"
#include "platform/secret.h"
#include "setup/setup_dialog.h"
#include "store/table.h"

using namespace store;
using namespace job;

namespace setup {

namespace {
// "BMP1:" and the Base64 of a 12-byte nonce, the cipher text and a 16-byte tag.
constexpr int kPrefix = 5, kOverhead = 12 + 16;
}  // namespace

int password_plain_limit(int width) {
  int limit = (width - kPrefix) / 4 * 3 - kOverhead;
  return limit > 0 ? limit : 0;
}

PasswordField::PasswordField(QLineEdit* edit) : edit_(edit) {
  edit_->setEchoMode(QLineEdit::Password);
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this] { edited_ = true; });
}

void PasswordField::load(TableHandle t, const char* field) {
  edit_->setMaxLength(password_plain_limit(tb_fieldlen(t, tb_fieldindex(t, field))));
  std::string plain;
  if (platform::unprotect(field_text(t, field), &plain)) edit_->setText(setup_qt(plain));
  edited_ = false;
}

bool PasswordField::store(TableHandle t, const char* field) const {
  int index = tb_fieldindex(t, field);
  if (index < 0) return true;
  std::string value;
  if (edited_) {
    value = setup_cp(edit_->text());
  } else {
    value = field_text(t, field);
    if (value.empty() || platform::is_protected(value)) return true;
  }
  if (value.empty()) {
    tb_set(t, index, "");
    return true;
  }
  std::string stored = platform::protect(value);
  if (stored.empty() || int(stored.size()) > tb_fieldlen(t, index)) {
    // A value stored plain before stays as it is rather than blocking every other change.
    if (!edited_) return true;
    setup_warning("Cannot apply: the password cannot be stored protected");
    return false;
  }
  tb_set(t, index, stored);
  return true;
}

}  // namespace setup
