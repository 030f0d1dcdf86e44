// The papers list and the paper item dialog with its label size computation.
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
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

// Each test works on its own copy of the configuration tables, so records written by one test
// don't reach another.
class PaperDialogTest : public SetupTest {
 protected:
  // Record numbers start at 1 while the vector from records() starts at 0, so item(3) is checked
  // as records("paper")[2]. With n 0 no record is loaded and the dialog opens for adding.
  std::unique_ptr<PaperItemDialog> item(int n) {
    TableHandle t = tb_open("paper.t");
    if (n > 0) {
      tb_setcurrent(t, n);
      EXPECT_EQ(tb_reload(t), TbResult::kOk);
    }
    auto d = std::make_unique<PaperItemDialog>(t, n == 0);
    d->show();
    return d;
  }
  // The focus comes to the edit, its text is replaced, and the focus leaves it.
  static void type_into(QWidget* d, int id, const QString& text) {
    // The focus events are sent straight to the edit because the dialog computes when a field is
    // left, and key clicks alone would not make it do so.
    QLineEdit* e = ctl<QLineEdit>(d, id);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(e, &in);
    e->selectAll();
    QTest::keyClicks(e, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e, &out);
  }
  static QString text(QWidget* d, int id) { return ctl<QLineEdit>(d, id)->text(); }
};

TEST_F(PaperDialogTest, LabelSizeIsPageDividedByCount) {
  struct Case {
    // The division drops the remainder: 297 / 4 is 74.25 and gives 74. A count of zero or below
    // gives 0 instead of dividing.
    long page, count, size;
  } cases[] = {{297, 4, 74}, {297, 0, 0}, {297, -2, 0}, {50, 1, 50}, {0, 3, 0}, {10, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << "/" << c.count);
    EXPECT_EQ(paper_label_size(c.page, c.count), c.size);
  }
}

TEST_F(PaperDialogTest, LeavingSizeFieldsComputesTheLabelSize) {
  auto d = item(3);
  // The stored record has 8 labels down on a page height of 297, and 297 / 8 cut to a whole number
  // is 37.
  ASSERT_EQ(text(d.get(), 10021), "37");
  type_into(d.get(), 10019, "4");
  EXPECT_EQ(text(d.get(), 10021), "74");
  // The computed value is in the table's current record as soon as the field is left, before OK is
  // clicked.
  EXPECT_EQ(txt_trim_right(tb_get(d->table(), "VERTROWS")), "74");
  // A typed label height survives while page height and label count stay.
  type_into(d.get(), 10021, "70");
  // The same height and count are typed again, so the fields are left without a change. Computing
  // here would replace the typed 70 with 297 / 4 = 74.
  type_into(d.get(), 10017, "297");
  type_into(d.get(), 10019, "4");
  EXPECT_EQ(text(d.get(), 10021), "70");
  // Zero labels down gives a label height of 0; text that is no number counts as 0.
  type_into(d.get(), 10019, "0");
  EXPECT_EQ(text(d.get(), 10021), "0");
  type_into(d.get(), 10018, "abc");
  EXPECT_EQ(text(d.get(), 10022), "0");
  // A label width left at 0 or less is computed again.
  type_into(d.get(), 10018, "210");
  type_into(d.get(), 10022, "0");
  // The record has 3 labels across, so the width is computed as 210 / 3 = 70.
  EXPECT_EQ(text(d.get(), 10022), "70");
  click(d.get(), 1);
  Record r = records("paper")[2];
  // The 0 typed last as the label count is stored as it stands, together with the height of 0 that
  // came from it.
  EXPECT_EQ(r["VERTNOS"], "0");
  EXPECT_EQ(r["VERTROWS"], "0");
  EXPECT_EQ(r["HORZCOLS"], "70");
}

TEST_F(PaperDialogTest, TypeRulesEnableControlsButEveryValueIsWritten) {
  // The type is both the index in the combo box and the index into "TLF", so 0 is stored as T, 1
  // as L and 2 as F.
  struct Case {
    int type;
    bool labels;
    bool orient;
  } cases[] = {{0, true, false}, {1, true, true}, {2, false, true}};
  auto d = item(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ctl<QComboBox>(d.get(), 10015)->setCurrentIndex(c.type);
    for (int id : {10019, 10020, 10021, 10022, 10028}) EXPECT_EQ(ctl<QLineEdit>(d.get(), id)->isEnabled(), c.labels);
    EXPECT_EQ(ctl<QCheckBox>(d.get(), 10027)->isEnabled(), c.labels);
    EXPECT_EQ(ctl<QCheckBox>(d.get(), 10016)->isEnabled(), c.orient);
    EXPECT_EQ(txt_trim_right(tb_get(d->table(), "TYPE")), std::string(1, "TLF"[c.type]));
  }
  click(d.get(), 1);
  Record r = records("paper")[2];
  // The loop ends on type F, which leaves the label fields disabled. Their stored values must
  // still be written unchanged: switching the type must not wipe the label layout.
  EXPECT_EQ(r["TYPE"], "F");
  EXPECT_EQ(r["VERTNOS"], "8");
  EXPECT_EQ(r["HORZCOLS"], "70");
  EXPECT_EQ(r["MSGAREA"], "1");
}

TEST_F(PaperDialogTest, AddWritesEveryFieldAndTheFixedOnes) {
  // The step is registered before the click on 10003, since the hook that runs it fires when the
  // item dialog is shown. It has to close that dialog itself, here with button 1.
  script({[](QDialog* d) {
    EXPECT_EQ(d->objectName(), "WPAPITEM");
    QTest::keyClicks(ctl<QLineEdit>(d, 10013), "a5");
    QTest::keyClicks(ctl<QLineEdit>(d, 10014), "A5 form");
    ctl<QComboBox>(d, 10015)->setCurrentIndex(2);
    ctl<QCheckBox>(d, 10016)->setChecked(true);
    const std::pair<int, const char*> edits[] = {{10017, "210"}, {10018, "148"}, {10023, "5"},
                                                 {10024, "6"},   {10029, "7"},   {10026, "8"}};
    for (auto [id, value] : edits) QTest::keyClicks(ctl<QLineEdit>(d, id), value);
    click(d, 1);
  }});
  PapersListDialog list;
  list.show();
  click(&list, 10003);
  std::vector<Record> all = records("paper");
  ASSERT_EQ(all.size(), 5u);
  // The maps are compared whole, so a field on disk that is not listed here fails the test too.
  // NAME was typed as "a5" and is stored in upper case; FIXWIDTH, FIXHEIGHT, MM and FONT are
  // filled in without any input.
  Record expected = {{"NAME", "A5"},   {"TEXT", "A5 form"}, {"TYPE", "F"},      {"ORIENT", "1"}, {"ROWS", "210"},
                     {"COLS", "148"},  {"TMARG", "5"},      {"LMARG", "6"},     {"RMARG", "7"},  {"BMARG", "8"},
                     {"MSGAREA", "0"}, {"FIXWIDTH", "1"},   {"FIXHEIGHT", "1"}, {"MM", "1"},     {"FONT", "STD"}};
  EXPECT_EQ(all[4], expected);
  // The new record is the fifth, so the list must have moved its selection to row 4.
  EXPECT_EQ(ctl<QListWidget>(&list, 10009)->currentRow(), 4);
}

TEST_F(PaperDialogTest, ModifyOpensWithTheStoredValues) {
  auto d = item(2);
  EXPECT_EQ(text(d.get(), 10013), "A4");
  EXPECT_FALSE(ctl<QLineEdit>(d.get(), 10013)->isEnabled());
  EXPECT_EQ(ctl<QComboBox>(d.get(), 10015)->currentText(), "F - Laser form");
  EXPECT_TRUE(ctl<QCheckBox>(d.get(), 10016)->isChecked());
  EXPECT_EQ(text(d.get(), 10017), "297");
  EXPECT_EQ(text(d.get(), 10023), "10");
  // Filling the controls from the record must not count as a change, or Apply would be enabled on
  // opening.
  EXPECT_FALSE(d->apply_button()->isEnabled());
  EXPECT_EQ(ctl<QLineEdit>(d.get(), 10017)->maxLength(), 5);
}

}  // namespace
}  // namespace bmtest
