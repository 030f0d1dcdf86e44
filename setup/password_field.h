// A password edit: shown masked, stored protected for this user, never written in the clear.
#pragma once
#include "store/table_handle.h"

class QLineEdit;

namespace setup {

class PasswordField {
 public:
  explicit PasswordField(QLineEdit* edit);
  // Shows the stored value of field (opened for this user; left empty when it cannot be opened)
  // and limits the edit to what still fits the field once protected.
  void load(store::TableHandle t, const char* field);
  // Writes the field: the protected form of the edit's text when it was edited, else the stored
  // value (protected now when it was stored plain and its protected form fits). False, with a
  // warning, when an edited text cannot be protected or would not fit the field.
  bool store(store::TableHandle t, const char* field) const;
  QLineEdit* edit() const { return edit_; }

 private:
  QLineEdit* edit_;
  bool edited_ = false;
};

// The longest plain text whose protected form fits a field of width characters.
int password_plain_limit(int width);

}  // namespace setup
