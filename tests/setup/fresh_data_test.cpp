// The setup window on a fresh data directory whose tables the first start made from the
// installed description files: a user and the standard server connection are added at once
// and are on disk.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "job/first_start.h"
#include "setup/users_dialogs.h"
#include "tests/setup/setup_fixture.h"

using namespace job;
using namespace setup;

namespace bmtest {
namespace {

class FreshDataTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // Nothing of the fixture's installation: only what the first start makes.
    for (const auto& e : std::filesystem::directory_iterator(ctx.dir()))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    ASSERT_TRUE(first_start_create_tables({std::string(BM_BIN_DIR) + "/app/share/brindlemarch/"}).empty());
  }
};

TEST_F(FreshDataTest, TheUsersDialogAddsAUserAndTheStandardConnection) {
  UsersListDialog d;
  d.show();
  ASSERT_EQ(ctl<QListWidget>(&d, 10005)->count(), 0);
  ASSERT_TRUE(ctl<QPushButton>(&d, 10003)->isEnabled()) << "Addera";
  script({[](QDialog* item) {
            EXPECT_EQ(item->objectName(), "USERITEM");
            QTest::keyClicks(ctl<QLineEdit>(item, 10065), "anna");
            QTest::keyClicks(ctl<QLineEdit>(item, 10066), "Anna at the desk");
            click(item, 1);
          },
          [](QDialog* prop) {
            EXPECT_EQ(prop->objectName(), "USERPROP");
            QTest::keyClicks(ctl<QLineEdit>(prop, 10120), "erp.example");
            click(prop, 1);
          }});
  click(&d, 10003);
  click(&d, 10117);
  EXPECT_EQ(ctl<QListWidget>(&d, 10005)->count(), 1);
  std::vector<Record> users = records("users");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0]["ID"], "anna");
  EXPECT_EQ(users[0]["INFO"], "Anna at the desk");
  std::vector<Record> setup = records("tovsetup");
  ASSERT_EQ(setup.size(), 1u) << "the one record of the installation's connection";
  EXPECT_EQ(setup[0]["URLSITE"], "erp.example");
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace bmtest
