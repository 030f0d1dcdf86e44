// The list dialog pattern on the papers list: empty tables, deleting at the end, refilling.
#include <QLineEdit>
#include <QListWidget>

#include "setup/paper_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"

using namespace core;
using namespace store;
using namespace setup;

namespace bmtest {
namespace {

class ListPatternTest : public SetupTest {
 protected:
  // The ids are shared by the list dialogs: 10002 modifies, 10003 adds and 10004 deletes.
  void buttons_enabled(const QDialog& d, bool modify, bool add, bool remove) {
    EXPECT_EQ(ctl<QPushButton>(&d, 10002)->isEnabled(), modify);
    EXPECT_EQ(ctl<QPushButton>(&d, 10003)->isEnabled(), add);
    EXPECT_EQ(ctl<QPushButton>(&d, 10004)->isEnabled(), remove);
  }
};

TEST_F(ListPatternTest, EmptyTableOpensWithOnlyAdderaEnabled) {
  // The data file is replaced before the dialog is made, so the list never sees the fixture's
  // papers. The table still exists, with zero records, which is why adding stays possible.
  write_file(ctx / "paper.tab.xml",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"paper\" recordcount=\"0\">\n"
             "</tabledata>");
  // Queued before the click on 10003, because that click runs the item dialog and comes back only
  // when it has closed.
  script({[](QDialog* d) {
    QTest::keyClicks(ctl<QLineEdit>(d, 10013), "FIRST");
    QTest::keyClicks(ctl<QLineEdit>(d, 10014), "The first paper");
    click(d, 1);
  }});
  PapersListDialog d;
  d.show();
  EXPECT_EQ(ctl<QListWidget>(&d, 10009)->count(), 0);
  buttons_enabled(d, false, true, false);
  click(&d, 10003);
  EXPECT_EQ(ctl<QListWidget>(&d, 10009)->count(), 1);
  buttons_enabled(d, true, true, true);
  ASSERT_EQ(records("paper").size(), 1u);
  EXPECT_EQ(records("paper")[0]["NAME"], "FIRST");
}

TEST_F(ListPatternTest, MissingTableOpensEmptyWithoutMessage) {
  // This removes the table's description, paper.t, and not its data. Without it there is no table
  // to add to, so all three buttons are disabled, unlike with an empty table.
  std::filesystem::remove(ctx / "paper.t");
  PapersListDialog d;
  d.show();
  EXPECT_EQ(d.table(), nullptr);
  buttons_enabled(d, false, false, false);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ListPatternTest, DeletingTheLastLinesSelectsTheNewLastThenDisables) {
  PapersListDialog d;
  d.show();
  QListWidget* list = ctl<QListWidget>(&d, 10009);
  // The cases run on one dialog and build on each other: four lines become three, two, one and
  // none, so their order matters.
  struct Case {
    int select;           // the line deleted
    int remaining;        // lines after
    int selected;         // the line selected after
    const char* current;  // NAME of the current record after
  } cases[] = {
      {1, 3, 1, "SHEET"},  // in the middle: the line now at that position
      {2, 2, 1, "SHEET"},  // the last: the new last
      {0, 1, 0, "SHEET"},
      {0, 0, -1, nullptr},  // the only one: both buttons disabled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    list->setCurrentRow(c.select);
    answers = {platform::BoxAnswer::kBoxYes};
    click(&d, 10004);
    EXPECT_EQ(list->count(), c.remaining);
    EXPECT_EQ(list->currentRow(), c.selected);
    // Checked after each deletion, so the data file has to follow the list at once and not when
    // the dialog closes.
    EXPECT_EQ(records("paper").size(), size_t(c.remaining));
    if (c.current) {
      // The current record must move along with the selection, as Modify and Delete act on it. The
      // value is trimmed because a field may be padded with blanks.
      EXPECT_EQ(txt_trim_right(tb_get(d.table(), "NAME")), c.current);
    }
    buttons_enabled(d, c.current != nullptr, true, c.current != nullptr);
  }
  EXPECT_TRUE(d.changed());
}

TEST_F(ListPatternTest, UtforThenAvbrytStillRefillsTheList) {
  script({[](QDialog* d) {
    QLineEdit* text = ctl<QLineEdit>(d, 10014);
    text->clear();
    QTest::keyClicks(text, "Renamed label");
    // Button 10008 applies the change and leaves the dialog open; button 2 then cancels.
    // Cancelling does not take back what was applied, so the list must refill even though the
    // dialog did not end by OK.
    click(d, 10008);
    click(d, 2);
  }});
  PapersListDialog d;
  d.show();
  click(&d, 10002);
  EXPECT_TRUE(d.changed());
  EXPECT_EQ(ctl<QListWidget>(&d, 10009)->item(0)->text(), "Renamed label");
  EXPECT_EQ(records("paper")[0]["TEXT"], "Renamed label");
}

}  // namespace
}  // namespace bmtest
