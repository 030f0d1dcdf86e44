// The keyboard in the setup dialogs: the focus at opening, OK as the default button, Enter
// in an item dialog and in a list, Esc.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "setup/paper_dialogs.h"
#include "setup/printer_dialogs.h"
#include "setup/user_prop_dialog.h"
#include "setup/users_dialogs.h"
#include "setup/wkst_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"

using namespace store;
using namespace setup;

namespace bmtest {
namespace {

// An item dialog of one table on its first record (add false) or a new one.
struct ItemKind {
  const char* table;
  const char* data;
  int key;    // the key edit
  int field;  // the first edit after the key
  std::function<std::unique_ptr<ItemDialog>(TableHandle, bool)> make;
};

const ItemKind kItems[] = {
    {"users.t", "users", 10065, 10066,
     [](TableHandle t, bool add) { return std::make_unique<UserItemDialog>(t, add); }},
    {"wkst.t", "wkst", 10043, 10044,
     [](TableHandle t, bool add) { return std::make_unique<WorkstationItemDialog>(t, add); }},
    {"printer.t", "printer", 10031, 10032,
     [](TableHandle t, bool add) { return std::make_unique<PrinterItemDialog>(t, add); }},
    {"paper.t", "paper", 10013, 10014,
     [](TableHandle t, bool add) { return std::make_unique<PaperItemDialog>(t, add); }},
};

class KeyboardTest : public SetupTest {
 protected:
  std::unique_ptr<ItemDialog> open(const ItemKind& k, bool add) {
    tb_open("wkst.t");  // the users dialog lists the workstations
    TableHandle t = tb_open(k.table);
    if (!add) {
      tb_setcurrent(t, 1);
      EXPECT_EQ(tb_reload(t), TbResult::kOk);
    }
    auto d = k.make(t, add);
    d->show();
    return d;
  }
};

TEST_F(KeyboardTest, ItemDialogsOpenInTheirFirstEditableFieldWithOkAsDefault) {
  for (const ItemKind& k : kItems) {
    for (bool add : {true, false}) {
      SCOPED_TRACE(std::string(k.table) + (add ? " add" : " modify"));
      auto d = open(k, add);
      ASSERT_NE(d->focusWidget(), nullptr);
      // The key where it can be typed, else the field after it; nothing is selected, so the
      // first key pressed does not wipe what the record holds.
      int expected = add ? k.key : k.field;
      EXPECT_EQ(d->focusWidget()->objectName().toInt(), expected);
      auto* edit = ctl<QLineEdit>(d.get(), expected);
      EXPECT_FALSE(edit->hasSelectedText());
      EXPECT_TRUE(ctl<QPushButton>(d.get(), SetupButtonId::kIdOk)->isDefault());
    }
  }
}

TEST_F(KeyboardTest, EnterAppliesAndClosesEscCancels) {
  struct Case {
    int key;
    bool applied;
  } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
  for (const ItemKind& k : kItems) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.table) + " key " + std::to_string(c.key));
      std::string before = bytes(k.data);
      auto d = open(k, false);
      QLineEdit* field = ctl<QLineEdit>(d.get(), k.field);
      QTest::keyClicks(field, "!");
      QTest::keyClick(field, Qt::Key(c.key));
      EXPECT_FALSE(d->isVisible());
      EXPECT_EQ(d->result_code(), c.applied ? ItemResult::kItemByOk : ItemResult::kItemNothing);
      std::vector<Record> r = records(k.data);
      ASSERT_FALSE(r.empty());
      if (c.applied) {
        EXPECT_EQ(r[0][k.field == 10066 || k.field == 10044 ? "INFO" : "TEXT"].back(), '!');
      } else {
        EXPECT_EQ(bytes(k.data), before);
      }
      write_file(data_file(k.data), before);
      tb_closeall();
    }
  }
}

TEST_F(KeyboardTest, StandardPropertiesFocusEnterAndEsc) {
  struct Case {
    int key;
    bool applied;
  } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Escape, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    tb_closeall();
    std::string before = bytes("tovprop");
    UserPropDialog d;
    d.show();
    EXPECT_TRUE(ctl<QPushButton>(&d, SetupButtonId::kIdOk)->isDefault());
    ASSERT_NE(d.focusWidget(), nullptr);
    EXPECT_EQ(d.focusWidget()->objectName(), "10119");
    ctl<QLineEdit>(&d, 10137)->setText("proxy.example:3128");
    QTest::keyClick(ctl<QLineEdit>(&d, 10119), Qt::Key(c.key));
    EXPECT_FALSE(d.isVisible());
    if (c.applied) {
      EXPECT_EQ(records("tovprop")[0]["PROXYURL"], "proxy.example:3128");
    } else {
      EXPECT_EQ(bytes("tovprop"), before);
    }
  }
}

TEST_F(KeyboardTest, EnterInAListModifiesTheLineEscClosesTheList) {
  std::string opened;
  script({[&opened](QDialog* d) {
    opened = ctl<QLineEdit>(d, 10013)->text().toStdString();
    QTest::keyClick(d, Qt::Key_Escape);
  }});
  PapersListDialog d;
  d.show();
  EXPECT_TRUE(ctl<QPushButton>(&d, SetupButtonId::kIdOk)->isDefault());
  QListWidget* list = ctl<QListWidget>(&d, 10009);
  EXPECT_EQ(d.focusWidget(), list);
  list->setCurrentRow(1);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(opened, "A4");
  // Enter went to Modifiera, not to OK: the list is still open.
  EXPECT_TRUE(d.isVisible());
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(KeyboardTest, EnterInAnEmptyListDoesNothing) {
  write_file(data_file("paper"),
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"paper\" recordcount=\"0\">\n"
             "</tabledata>");
  PapersListDialog d;
  d.show();
  QTest::keyClick(ctl<QListWidget>(&d, 10009), Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace bmtest
