// The users list ("USERSETUP") and the user item dialog ("USERITEM") over users.t.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "setup/item_dialog.h"
#include "setup/password_field.h"

// Declares the users list and the dialog it opens for one user. The list's run_item creates the
// dialog on its own table, and the dialog supplies the key check and the writing of its controls
// to the record.
class QComboBox;
class QLineEdit;
class QPushButton;

namespace setup {

class UsersListDialog : public ListDialog {
  Q_DECLARE_TR_FUNCTIONS(UsersListDialog)

 public:
  explicit UsersListDialog(QWidget* parent = nullptr);

 protected:
  int run_item(bool add) override;
};

class UserItemDialog : public ItemDialog {
  Q_DECLARE_TR_FUNCTIONS(UserItemDialog)

 public:
  UserItemDialog(store::TableHandle users, bool add, QWidget* parent = nullptr);
  // Whether the connection part is shown.
  bool enlarged() const;

 protected:
  bool store_controls() override;
  bool key_acceptable(const std::string& key) override;

 private:
  void enlarge();
  void enable_connection();

  // Entry i is the ID behind entry i of the workstation list.
  std::vector<std::string> workstation_ids_;
  QWidget* connection_ = nullptr;
  QPushButton* enlarge_button_ = nullptr;
  QComboBox* use_ = nullptr;
  std::unique_ptr<PasswordField> password_;
};

}  // namespace setup
