// The standard properties dialog ("USERPROP"): the default connection in tovsetup.t and the
// proxy in tovprop.t, one record each.
#pragma once
#include <QCoreApplication>
#include <memory>
#include <string>

#include "setup/password_field.h"
#include "setup/setup_dialog.h"

class QCheckBox;
class QPushButton;

namespace setup {

inline constexpr const char* kTovsetupTable = "tovsetup.t";

class UserPropDialog : public SetupDialog {
  Q_DECLARE_TR_FUNCTIONS(UserPropDialog)

 public:
  explicit UserPropDialog(QWidget* parent = nullptr);
  QPushButton* apply_button() const { return apply_; }

 private:
  bool apply();

  store::TableHandle setup_ = nullptr;
  store::TableHandle prop_ = nullptr;
  // The tables' records as this dialog read them (or last wrote them); empty for none.
  std::string read_setup_, read_prop_;
  QCheckBox* proxy_use_ = nullptr;
  QPushButton* apply_ = nullptr;
  std::unique_ptr<PasswordField> password_;
};

}  // namespace setup
