// The users list, the user item dialog and the standard properties against real table files.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/secret.h"
#include "setup/user_prop_dialog.h"
#include "setup/users_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"

using namespace store;
using namespace setup;

namespace bmtest {
namespace {

// Exercises the users list, the user item dialog and the standard properties by clicking their
// controls, then reads the table files back to see what was stored. Tests that go through the list
// hand their steps to script() before the click that opens the inner dialog. Others build
// UserItemDialog directly: they open the tables, choose a record with tb_setcurrent and load it
// with tb_reload. Record numbers count from 1 there but from 0 in records(), so record 2 is
// records("users")[1]. In the item and properties dialogs, control 1 is OK, 2 is Avbryt and 10008
// is Utför.
class UsersDialogTest : public SetupTest {};

TEST_F(UsersDialogTest, ListShowsTheUsersAndSelectsTheFirst) {
  UsersListDialog d;
  d.show();
  QListWidget* list = ctl<QListWidget>(&d, 10005);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "Anna at the demo desk");
  EXPECT_EQ(list->item(2)->text(), "Carl with his own server");
  EXPECT_EQ(list->currentRow(), 0);
  // Modify is usable because the list opens with a row selected.
  EXPECT_TRUE(ctl<QPushButton>(&d, 10002)->isEnabled());
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Användare"));
  EXPECT_EQ(ctl<QPushButton>(&d, 10117)->text(), "Standard uppkoppling");
}

TEST_F(UsersDialogTest, AddThroughTheListWritesTheUserAndSelectsIt) {
  UsersListDialog d;
  d.show();
  // Set before the click on 10003, since these steps run on the dialog that click opens.
  script({[](QDialog* item) {
    EXPECT_EQ(item->objectName(), "USERITEM");
    EXPECT_TRUE(ctl<QLineEdit>(item, 10065)->isEnabled());
    // There is nothing to apply until something has been typed; the same button is checked again
    // after the id and description are in.
    EXPECT_FALSE(ctl<QPushButton>(item, 10008)->isEnabled());
    QTest::keyClicks(ctl<QLineEdit>(item, 10065), "dora");
    QTest::keyClicks(ctl<QLineEdit>(item, 10066), QString::fromUtf8("Dora på lagret"));
    EXPECT_TRUE(ctl<QPushButton>(item, 10008)->isEnabled());
    ctl<QComboBox>(item, 10067)->setCurrentIndex(1);
    click(item, 1);
  }});
  click(&d, 10003);
  EXPECT_TRUE(d.changed());
  QListWidget* list = ctl<QListWidget>(&d, 10005);
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->currentRow(), 3);
  std::vector<Record> users = records("users");
  ASSERT_EQ(users.size(), 4u);
  EXPECT_EQ(users[3]["ID"], "dora");
  // The blank after \xe5 also ends the escape; a hex digit there would be read as part of it.
  EXPECT_EQ(users[3]["INFO"], "Dora p\xe5 lagret");  // Windows-1252 on disk
  EXPECT_EQ(users[3]["WORKST"], "SHIP");
  // USE and IMPID were not entered in the dialog: a new user starts with these values.
  EXPECT_EQ(users[3]["USE"], "0");
  EXPECT_EQ(users[3]["IMPID"], "UPLOAD");
}

TEST_F(UsersDialogTest, ModifyChangesTheSelectedUserOnly) {
  UsersListDialog d;
  d.show();
  ctl<QListWidget>(&d, 10005)->setCurrentRow(1);
  script({[](QDialog* item) {
    QLineEdit* id = ctl<QLineEdit>(item, 10065);
    EXPECT_EQ(id->text(), "bo");
    // The id is the record's key, so it can be typed for a new user but not changed on a stored
    // one.
    EXPECT_FALSE(id->isEnabled());
    QLineEdit* info = ctl<QLineEdit>(item, 10066);
    // keyClicks adds to the text that is there, so the old description has to go first.
    info->clear();
    QTest::keyClicks(info, "Bo moved to the demo desk");
    click(item, 1);
  }});
  click(&d, 10002);
  std::vector<Record> users = records("users");
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[1]["ID"], "bo");
  EXPECT_EQ(users[1]["INFO"], "Bo moved to the demo desk");
  EXPECT_EQ(users[0]["INFO"], "Anna at the demo desk");
  EXPECT_EQ(ctl<QListWidget>(&d, 10005)->currentRow(), 1);
}

TEST_F(UsersDialogTest, CancelWritesNothing) {
  std::string before = bytes("users");
  UsersListDialog d;
  d.show();
  script({[](QDialog* item) {
    QTest::keyClicks(ctl<QLineEdit>(item, 10066), " changed");
    click(item, 2);
  }});
  // No row was chosen, so this opens the first user, anna.
  click(&d, 10002);
  EXPECT_FALSE(d.changed());
  EXPECT_EQ(bytes("users"), before);
  // The record buffer holds the stored record again, not the cancelled edit.
  EXPECT_EQ(tb_get(d.table(), "INFO").rfind("Anna at the demo desk", 0), 0u);
}

TEST_F(UsersDialogTest, DeleteAsksWithTheDescriptionAndSaves) {
  UsersListDialog d;
  d.show();
  ctl<QListWidget>(&d, 10005)->setCurrentRow(1);
  // Used in order: No for the first click on delete, Yes for the second.
  answers = {platform::BoxAnswer::kBoxNo, platform::BoxAnswer::kBoxYes};
  click(&d, 10004);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Do you want to delete 'Bo without a desk' from the list? (Cannot be undone)");
  EXPECT_EQ(boxes[0].caption, "");
  EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::YesNo);
  EXPECT_EQ(boxes[0].default_answer, int(platform::BoxAnswer::kBoxNo));
  // After the No all three users are still on disk.
  EXPECT_EQ(records("users").size(), 3u);
  click(&d, 10004);
  std::vector<Record> users = records("users");
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0]["ID"], "anna");
  EXPECT_EQ(users[1]["ID"], "carl");
  // The selection stays at row 1, which now shows carl, who moved up into bo's place.
  EXPECT_EQ(ctl<QListWidget>(&d, 10005)->currentRow(), 1);
  EXPECT_TRUE(d.changed());
}

TEST_F(UsersDialogTest, DuplicateIdKeepsTheDialogOpenAndWritesNothing) {
  std::string before = bytes("users");
  // No list dialog is there to open the tables, so the test opens the workstations as well as the
  // users.
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  UserItemDialog item(users, true);
  item.show();
  item.activateWindow();
  // hasFocus() is true only in the active window, so the focus check further down needs this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&item));
  QTest::keyClicks(ctl<QLineEdit>(&item, 10066), "the second Anna");
  // Collides with the stored "anna": the check ignores case and the trailing blank.
  QTest::keyClicks(ctl<QLineEdit>(&item, 10065), "ANNA ");
  click(&item, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot apply due to duplicate Id");
  EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Exclamation);
  EXPECT_TRUE(item.isVisible());
  EXPECT_TRUE(ctl<QLineEdit>(&item, 10065)->hasFocus());
  EXPECT_EQ(bytes("users"), before);
  // The refused record must not linger in the open table either, or a later save would write it.
  EXPECT_EQ(tb_used(users), 3);
  EXPECT_EQ(item.result_code(), ItemResult::kItemNothing);
}

TEST_F(UsersDialogTest, RefusedOkThenAvbrytReportsNothingToTheList) {
  script({[](QDialog* item) {
    // Collides with "bo", so the OK is refused and the dialog stays open for Avbryt.
    QTest::keyClicks(ctl<QLineEdit>(item, 10065), "Bo");
    click(item, 1);
    EXPECT_TRUE(item->isVisible());
    click(item, 2);
  }});
  UsersListDialog d;
  d.show();
  click(&d, 10003);
  // The list takes its changed state from what the item dialog stored, not from the attempt.
  EXPECT_FALSE(d.changed());
  EXPECT_EQ(records("users").size(), 3u);
}

TEST_F(UsersDialogTest, UtforThenOkUpdatesTheSameRecord) {
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  UserItemDialog item(users, true);
  item.show();
  QTest::keyClicks(ctl<QLineEdit>(&item, 10065), "erik");
  QTest::keyClicks(ctl<QLineEdit>(&item, 10066), "first");
  click(&item, 10008);
  EXPECT_EQ(item.result_code(), ItemResult::kItemByApply);
  // Utför has stored the record, so from here on the dialog edits an existing user: the id locks,
  // and Utför waits for the next edit.
  EXPECT_FALSE(ctl<QLineEdit>(&item, 10065)->isEnabled());
  EXPECT_FALSE(ctl<QPushButton>(&item, 10008)->isEnabled());
  ASSERT_EQ(records("users").size(), 4u);
  QLineEdit* info = ctl<QLineEdit>(&item, 10066);
  info->clear();
  QTest::keyClicks(info, "second");
  click(&item, 1);
  EXPECT_EQ(item.result_code(), ItemResult::kItemByOk);
  std::vector<Record> after = records("users");
  // Four users, not five: the OK updated the record that Utför had added.
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[3]["ID"], "erik");
  EXPECT_EQ(after[3]["INFO"], "second");
}

// Record 2 names a workstation that is not among the choices, so the box opens with nothing
// selected (-1). Storing any edit then replaces the unknown name with the first workstation, DEMO.
TEST_F(UsersDialogTest, UnknownWorkstationOpensUnselectedAndStoresTheFirst) {
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  tb_setcurrent(users, 2);
  EXPECT_EQ(tb_reload(users), TbResult::kOk);
  UserItemDialog item(users, false);
  item.show();
  EXPECT_EQ(ctl<QComboBox>(&item, 10067)->currentIndex(), -1);
  // Gives the dialog a change to store; an OK on an untouched record would prove nothing here.
  QTest::keyClicks(ctl<QLineEdit>(&item, 10066), "!");
  click(&item, 1);
  EXPECT_EQ(records("users")[1]["WORKST"], "DEMO");
}

// A user on the standard connection opens in the small form with the connection fields disabled,
// and a user with an own connection opens enlarged with them enabled. Button 10111 is the way from
// the first form to the second, so it is enabled in the small form only.
TEST_F(UsersDialogTest, ConnectionFieldsFollowUse) {
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  struct Case {
    int record;
    bool enlarged;
  } cases[] = {{1, false}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    tb_setcurrent(users, c.record);
    EXPECT_EQ(tb_reload(users), TbResult::kOk);
    UserItemDialog item(users, false);
    item.show();
    EXPECT_EQ(item.enlarged(), c.enlarged);
    EXPECT_EQ(ctl<QPushButton>(&item, 10111)->isEnabled(), !c.enlarged);
    for (int id : {10115, 10102, 10103, 10109, 10105, 10110, 10107, 10108, 10131})
      EXPECT_EQ(ctl<QLineEdit>(&item, id)->isEnabled(), c.enlarged) << id;
    EXPECT_EQ(ctl<QComboBox>(&item, 10113)->isEnabled(), c.enlarged);
    if (c.enlarged) {
      EXPECT_EQ(ctl<QLineEdit>(&item, 10102)->text(), "server.example");
    }
  }
}

TEST_F(UsersDialogTest, ChoosingOwnConnectionEnablesAndReopensEnlarged) {
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  tb_setcurrent(users, 1);
  EXPECT_EQ(tb_reload(users), TbResult::kOk);
  {
    // The block ends this dialog before another is opened on the same table.
    UserItemDialog item(users, false);
    item.show();
    click(&item, 10111);
    EXPECT_TRUE(item.enlarged());
    EXPECT_FALSE(ctl<QPushButton>(&item, 10111)->isEnabled());
    // Enlarging only shows the fields; choosing entry 1, stored as USE "1", is what enables them
    // and Utför.
    ctl<QComboBox>(&item, 10101)->setCurrentIndex(1);
    EXPECT_TRUE(ctl<QLineEdit>(&item, 10102)->isEnabled());
    EXPECT_TRUE(ctl<QPushButton>(&item, 10008)->isEnabled());
    QTest::keyClicks(ctl<QLineEdit>(&item, 10102), "anna.example");
    click(&item, 1);
  }
  EXPECT_EQ(records("users")[0]["USE"], "1");
  EXPECT_EQ(records("users")[0]["URLSITE"], "anna.example");
  // The new dialog reads the same current record, now with USE "1", and so starts enlarged without
  // a click.
  UserItemDialog again(users, false);
  again.show();
  EXPECT_TRUE(again.enlarged());
}

TEST_F(UsersDialogTest, PasswordIsMaskedAndStoredProtected) {
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  tb_setcurrent(users, 1);
  EXPECT_EQ(tb_reload(users), TbResult::kOk);
  {
    UserItemDialog item(users, false);
    item.show();
    QLineEdit* pw = ctl<QLineEdit>(&item, 10110);
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    // The password field is disabled until an own connection is chosen, and a disabled field takes
    // no typing.
    ctl<QComboBox>(&item, 10101)->setCurrentIndex(1);
    QTest::keyClicks(pw, "s3cret");
    click(&item, 1);
  }
  std::string stored = records("users")[0]["PASSWORD"];
  EXPECT_TRUE(platform::is_protected(stored)) << stored;
  // Searches the whole file, so the plain text may not appear in another field or record either.
  EXPECT_EQ(bytes("users").find("s3cret"), std::string::npos);
  std::string plain;
  ASSERT_TRUE(platform::unprotect(stored, &plain));
  EXPECT_EQ(plain, "s3cret");

  // Opened again the password shows masked; an apply that leaves it alone keeps the value.
  UserItemDialog again(users, false);
  again.show();
  EXPECT_EQ(ctl<QLineEdit>(&again, 10110)->text(), "s3cret");
  QTest::keyClicks(ctl<QLineEdit>(&again, 10066), "!");
  click(&again, 1);
  // Compares the protected text itself, so writing back the plain text shown in the field would
  // fail here.
  EXPECT_EQ(records("users")[0]["PASSWORD"], stored);
}

// Only the description is edited, yet the password stored as plain text is replaced by its
// protected form. Reading therefore has to accept both forms.
TEST_F(UsersDialogTest, PlainStoredPasswordIsProtectedOnTheNextApply) {
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  tb_setcurrent(users, 2);
  EXPECT_EQ(tb_reload(users), TbResult::kOk);
  UserItemDialog item(users, false);
  item.show();
  EXPECT_EQ(ctl<QLineEdit>(&item, 10110)->text(), "plain-secret");
  QTest::keyClicks(ctl<QLineEdit>(&item, 10066), "!");
  click(&item, 1);
  std::string stored = records("users")[1]["PASSWORD"];
  EXPECT_TRUE(platform::is_protected(stored));
  std::string plain;
  ASSERT_TRUE(platform::unprotect(stored, &plain));
  EXPECT_EQ(plain, "plain-secret");
}

TEST_F(UsersDialogTest, WithoutAUsableKeyOnlyAnEditedPasswordIsRefused) {
  // A key file others may read is no key: nothing can be protected.
  make_dirs(ctx / "config/brindlemarch");
  // The key has content; it is the mode set next that makes it unusable.
  write_file(platform::secret_key_path(), std::string(32, 'k'));
  chmod(platform::secret_key_path().c_str(), 0644);
  // protect() reports failure with an empty string. Checked first, because with a working key the
  // cases below would test nothing.
  ASSERT_TRUE(platform::protect("x").empty());
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  struct Case {
    bool edit_password;
    bool applied;
  } cases[] = {{true, false}, {false, true}};
  // The refused case comes first and leaves the file as it was, so the second starts from the same
  // stored record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit_password);
    boxes.clear();
    std::string before = bytes("users");
    tb_setcurrent(users, 2);
    // Loads the stored record again, so that the edit refused in the first round is not carried
    // into the second.
    EXPECT_EQ(tb_reload(users), TbResult::kOk);
    UserItemDialog item(users, false);
    item.show();
    QTest::keyClicks(ctl<QLineEdit>(&item, 10066), "!");
    ctl<QComboBox>(&item, 10101)->setCurrentIndex(1);
    if (c.edit_password) QTest::keyClicks(ctl<QLineEdit>(&item, 10110), "new");
    click(&item, 10008);
    EXPECT_EQ(boxes.size(), c.applied ? 0u : 1u);
    if (c.applied) {
      EXPECT_EQ(records("users")[1]["INFO"], "Bo without a desk!");
      // The untouched password stays plain: without a key it cannot be converted, and that must
      // not block a change to another field.
      EXPECT_EQ(records("users")[1]["PASSWORD"], "plain-secret");
    } else {
      // The refusal covers the whole record, so the edited description is not stored either.
      EXPECT_EQ(bytes("users"), before);
      EXPECT_EQ(boxes[0].text, "Cannot apply: the password cannot be stored protected");
    }
  }
}

// For 200 characters, "BMP1:" leaves 195, which hold 48 whole Base64 groups (192 characters) or
// 144 bytes; less the 28 fixed bytes that is 116. One character more makes 145 bytes, 49 groups
// and 5 + 196 = 201 characters.
TEST_F(UsersDialogTest, PasswordEditHoldsNoMoreThanFitsProtected) {
  // 200 characters hold "BMP1:" and the Base64 of 28 bytes plus 116 characters.
  EXPECT_EQ(password_plain_limit(200), 116);
  // Here 15 characters are left, 3 groups or 9 bytes, which is less than the fixed 28; the limit
  // stops at 0 instead of going negative.
  EXPECT_EQ(password_plain_limit(20), 0);
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  UserItemDialog item(users, true);
  EXPECT_EQ(ctl<QLineEdit>(&item, 10110)->maxLength(), 116);
  EXPECT_LE(platform::protect(std::string(116, 'x')).size(), 200u);
  EXPECT_GT(platform::protect(std::string(117, 'x')).size(), 200u);
}

TEST_F(UsersDialogTest, StandardPropertiesCreateTheirRecordsThenUpdateThem) {
  // Without this file the dialog has to create the proxy record itself.
  std::filesystem::remove(ctx / "tovprop.tab.xml");
  script({[](QDialog* prop) {
    EXPECT_EQ(prop->objectName(), "USERPROP");
    EXPECT_FALSE(ctl<QLineEdit>(prop, 10137)->isEnabled());
    QTest::keyClicks(ctl<QLineEdit>(prop, 10120), "main.example");
    ctl<QCheckBox>(prop, 10136)->setChecked(true);
    QTest::keyClicks(ctl<QLineEdit>(prop, 10137), "http://proxy:8080");
    QTest::keyClicks(ctl<QLineEdit>(prop, 10124), "pw");
    // Utför creates the records, and the OK after the next edit must update them. One record in
    // each table at the end shows that nothing was added twice.
    click(prop, 10008);
    QLineEdit* site = ctl<QLineEdit>(prop, 10120);
    site->clear();
    QTest::keyClicks(site, "second.example");
    click(prop, 1);
  }});
  UsersListDialog d;
  d.show();
  click(&d, 10117);
  std::vector<Record> setup = records("tovsetup"), prop = records("tovprop");
  ASSERT_EQ(setup.size(), 1u);
  ASSERT_EQ(prop.size(), 1u);
  EXPECT_EQ(setup[0]["URLSITE"], "second.example");
  EXPECT_EQ(setup[0]["IMPID"], "UPLOAD");
  EXPECT_TRUE(platform::is_protected(setup[0]["PASSWORD"]));
  EXPECT_EQ(prop[0]["PROXYUSE"], "1");
  EXPECT_EQ(prop[0]["PROXYURL"], "http://proxy:8080");
}

TEST_F(UsersDialogTest, UntickingProxyKeepsTheAddressButDisablesIt) {
  UserPropDialog prop;
  prop.show();
  QLineEdit* url = ctl<QLineEdit>(&prop, 10137);
  EXPECT_TRUE(url->isEnabled());
  ctl<QCheckBox>(&prop, 10136)->setChecked(false);
  EXPECT_FALSE(url->isEnabled());
  // Stores only the switch as changed: the address and the bypass list remain on disk, ready for
  // the box to be ticked again.
  click(&prop, 1);
  std::vector<Record> p = records("tovprop");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]["PROXYUSE"], "0");
  EXPECT_EQ(p[0]["PROXYURL"], "http://proxy.example:3128");
  EXPECT_EQ(p[0]["PROXYBYPASS"], "localhost");
}

TEST_F(UsersDialogTest, MissingWorkstationsTableLeavesTheListEmpty) {
  // Only the workstations go; the users table is still there, but the list is not filled without
  // both.
  std::filesystem::remove(ctx / "wkst.t");
  UsersListDialog d;
  d.show();
  EXPECT_EQ(ctl<QListWidget>(&d, 10005)->count(), 0);
  // With modify, add and delete all disabled, no item dialog can be opened without its
  // workstations.
  for (int id : {10002, 10003, 10004}) EXPECT_FALSE(ctl<QPushButton>(&d, id)->isEnabled()) << id;
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace bmtest
