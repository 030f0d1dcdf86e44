// The workstations list and the workstation item dialog with its five output slots.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "setup/wkst_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"

using namespace store;
using namespace setup;

namespace bmtest {
namespace {

// Drives the workstation dialogs through their widgets and checks both what the controls show and
// which records end up in the wkst table. The paper chosen for a slot decides which printers it
// offers and whether its printer and target can be edited, so the tests set the paper before the
// printer. Control ids run in blocks of five: slot s, counted from 0, has its printer at 10050 +
// s, its paper at 10055 + s and its target at 10060 + s. Expected names such as DEMO and LABEL100
// come from the fixture's tables and must change along with them.
class WorkstationDialogTest : public SetupTest {
 protected:
  // The workstation item dialog on record n of wkst.t (0: add mode).
  std::unique_ptr<WorkstationItemDialog> item(int n) {
    TableHandle wkst = tb_open("wkst.t");
    if (n > 0) {
      tb_setcurrent(wkst, n);
      // The dialog shows the table's current record, so record n has to be loaded before the
      // dialog is constructed.
      EXPECT_EQ(tb_reload(wkst), TbResult::kOk);
    }
    auto d = std::make_unique<WorkstationItemDialog>(wkst, n == 0);
    d->show();
    return d;
  }
  // Returns the texts in index order, so one comparison covers the wording, the count and the
  // order of a combo box.
  static QStringList entries(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
};

// The results are indexes into printers. T accepts all three, while F and L accept just index 1,
// the entry ending in 0. The match is case sensitive: "t" gets nothing, like an unknown or empty
// type.
TEST_F(WorkstationDialogTest, PrintersSuitPapersByType) {
  std::vector<SlotPrinter> printers = {{"RAW", "raw", 1}, {"DRV", "driver", 0}, {"RAW2", "raw 2", 1}};
  struct Case {
    const char* type;
    std::vector<int> expected;
  } cases[] = {
      {"T", {0, 1, 2}}, {"F", {1}}, {"L", {1}}, {"X", {}}, {"", {}}, {"t", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(printers_for_paper(printers, c.type), c.expected);
  }
}

TEST_F(WorkstationDialogTest, OpensWithEachSlotsPaperPrinterAndTarget) {
  auto d = item(1);
  EXPECT_EQ(ctl<QLineEdit>(d.get(), 10043)->text(), "DEMO");
  // The id of an existing record is locked; in add mode the same edit accepts typing.
  EXPECT_FALSE(ctl<QLineEdit>(d.get(), 10043)->isEnabled());
  EXPECT_FALSE(d->apply_button()->isEnabled());
  QComboBox* paper1 = ctl<QComboBox>(d.get(), 10055);
  EXPECT_EQ(entries(paper1), QStringList({"--- Not used ---", "Label 100 x 50 mm", "A4 form", "Laser label sheet",
                                          "Paper of another kind"}));
  struct Case {
    int slot;
    int paper;
    QStringList printers;
    int printer;
    const char* target;
    bool enabled;
  } cases[] = {
      // A thermal label lists raw and driver printers alike.
      {0, 1, {"Zebra in its own language", "Office laser", "Labels to a file", "Standard printer"}, 0, "first", true},
      {1, 2, {"Office laser", "Standard printer"}, 0, "second", true},
      // The stored raw printer does not suit a laser form: the first suitable one is chosen.
      {2, 2, {"Office laser", "Standard printer"}, 0, "", true},
      // An unused slot shows "--- Not used ---".
      {3, 0, {}, -1, "", false},
      {4, 0, {}, -1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(ctl<QComboBox>(d.get(), 10055 + c.slot)->currentIndex(), c.paper);
    QComboBox* printer = ctl<QComboBox>(d.get(), 10050 + c.slot);
    // The list is checked along with the index because an index means different printers for
    // different papers: 1 is "Office laser" for a thermal label but "Standard printer" for a form.
    EXPECT_EQ(entries(printer), c.printers);
    EXPECT_EQ(printer->currentIndex(), c.printer);
    EXPECT_EQ(printer->isEnabled(), c.enabled);
    EXPECT_EQ(ctl<QLineEdit>(d.get(), 10060 + c.slot)->text(), c.target);
    EXPECT_EQ(ctl<QLineEdit>(d.get(), 10060 + c.slot)->isEnabled(), c.enabled);
  }
}

TEST_F(WorkstationDialogTest, SlotOfAPaperThatIsGoneShowsNoSelection) {
  TableHandle wkst = tb_open("wkst.t");
  tb_setcurrent(wkst, 2);
  EXPECT_EQ(tb_reload(wkst), TbResult::kOk);
  // The changes stay in the current record without a tb_store, which is enough for the dialog to
  // see them.
  tb_set(wkst, "PP2", "GONE");
  tb_set(wkst, "OT2", "F");
  WorkstationItemDialog d(wkst, false);
  EXPECT_EQ(ctl<QComboBox>(&d, 10055)->currentIndex(), 1);
  // A missing paper gives -1, which keeps it distinct from an unused slot at index 0, as slot 3
  // shows.
  EXPECT_EQ(ctl<QComboBox>(&d, 10056)->currentIndex(), -1);
  EXPECT_EQ(ctl<QComboBox>(&d, 10057)->currentIndex(), 0);
}

TEST_F(WorkstationDialogTest, ApplyStoresSlotsAndClearsUnusedOnes) {
  auto d = item(1);
  // Slot 2 no longer used although its target edit still shows text.
  ctl<QComboBox>(d.get(), 10056)->setCurrentIndex(0);
  EXPECT_TRUE(d->apply_button()->isEnabled());
  EXPECT_FALSE(ctl<QComboBox>(d.get(), 10051)->isEnabled());
  // The edit keeps its text, yet the expected record has no TG2: what is stored follows the paper
  // choice, not the content of the edit.
  EXPECT_EQ(ctl<QLineEdit>(d.get(), 10061)->text(), "second");
  // Slot 5: laser label sheet on the second suitable printer.
  ctl<QComboBox>(d.get(), 10059)->setCurrentIndex(3);
  // This works only after the paper is set, since an unused slot has an empty printer list. Paper
  // 3 offers "Office laser" and "Standard printer", so index 1 is stored as STD.
  ctl<QComboBox>(d.get(), 10054)->setCurrentIndex(1);
  QTest::keyClicks(ctl<QLineEdit>(d.get(), 10064), "fifth");
  // Slot 4: a paper of an unknown type offers no printer.
  ctl<QComboBox>(d.get(), 10058)->setCurrentIndex(4);
  EXPECT_EQ(ctl<QComboBox>(d.get(), 10053)->count(), 0);
  click(d.get(), 1);
  std::vector<Record> w = records("wkst");
  ASSERT_EQ(w.size(), 2u);
  // Slot 3 was not touched but is stored with LASER, the replacement chosen on opening. Slot 4
  // keeps its type and paper without a printer.
  Record expected = {{"ID", "DEMO"},   {"INFO", "Demo desk"}, {"OT1", "T"},     {"PP1", "LABEL100"}, {"PR1", "ZEBRA"},
                     {"TG1", "first"}, {"OT3", "F"},          {"PP3", "A4"},    {"PR3", "LASER"},    {"OT4", "X"},
                     {"PP4", "ODD"},   {"OT5", "L"},          {"PP5", "SHEET"}, {"PR5", "STD"},      {"TG5", "fifth"}};
  EXPECT_EQ(w[0], expected);
}

TEST_F(WorkstationDialogTest, AddWithFiveSlotsAndUpperCaseId) {
  // The item dialog is handled by this script while the click on the list's add button is in
  // progress, so it must be in place before that click.
  script({[](QDialog* d) {
    EXPECT_EQ(d->objectName(), "WKSTITEM");
    QTest::keyClicks(ctl<QLineEdit>(d, 10043), "pack1");
    EXPECT_EQ(ctl<QLineEdit>(d, 10043)->text(), "PACK1");
    QTest::keyClicks(ctl<QLineEdit>(d, 10044), "Packing");
    // Index 0 means unused, so these are the first, second and third real papers, with two of them
    // used twice.
    const int papers[] = {1, 2, 3, 1, 2};
    for (int i = 0; i < 5; ++i) {
      ctl<QComboBox>(d, 10055 + i)->setCurrentIndex(papers[i]);
      QTest::keyClicks(ctl<QLineEdit>(d, 10060 + i), QString("t%1").arg(i + 1));
    }
    // Slots 1 and 4 share a paper; moving slot 4 to the third printer, FILEPR, shows that each
    // slot keeps its own choice.
    ctl<QComboBox>(d, 10053)->setCurrentIndex(2);
    click(d, 1);
  }});
  WorkstationsListDialog list;
  list.show();
  click(&list, 10003);
  std::vector<Record> w = records("wkst");
  ASSERT_EQ(w.size(), 3u);
  Record expected = {{"ID", "PACK1"},     {"INFO", "Packing"}, {"OT1", "T"},     {"PP1", "LABEL100"}, {"PR1", "ZEBRA"},
                     {"TG1", "t1"},       {"OT2", "F"},        {"PP2", "A4"},    {"PR2", "LASER"},    {"TG2", "t2"},
                     {"OT3", "L"},        {"PP3", "SHEET"},    {"PR3", "LASER"}, {"TG3", "t3"},       {"OT4", "T"},
                     {"PP4", "LABEL100"}, {"PR4", "FILEPR"},   {"TG4", "t4"},    {"OT5", "F"},        {"PP5", "A4"},
                     {"PR5", "LASER"},    {"TG5", "t5"}};
  EXPECT_EQ(w[2], expected);
  EXPECT_EQ(ctl<QListWidget>(&list, 10006)->currentItem()->text(), "Packing");
}

TEST_F(WorkstationDialogTest, DuplicateIdIgnoringCaseWritesNothing) {
  std::string before = bytes("wkst");
  auto d = item(0);
  QTest::keyClicks(ctl<QLineEdit>(d.get(), 10044), "again");
  // Unlike typed keys, setText emits no textEdited signal, so the lower-case id arrives by another
  // way than in the add test.
  ctl<QLineEdit>(d.get(), 10043)->setText("ship");
  click(d.get(), 10008);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot apply due to duplicate Id");
  EXPECT_EQ(bytes("wkst"), before);
  // The id can still be edited, so the user can correct it after the refusal.
  EXPECT_TRUE(ctl<QLineEdit>(d.get(), 10043)->isEnabled());
}

TEST_F(WorkstationDialogTest, CancelAndDeleteOnTheList) {
  std::string before = bytes("wkst");
  script({[](QDialog* d) {
    ctl<QComboBox>(d, 10055)->setCurrentIndex(0);
    click(d, 2);
  }});
  WorkstationsListDialog list;
  list.show();
  // The item's rectangle is needed for the mouse position below, so the list has to be on screen
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QListWidget* l = ctl<QListWidget>(&list, 10006);
  QPoint at = l->visualItemRect(l->item(0)).center();
  // A double click is a press and release followed by the second press.
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(bytes("wkst"), before);
  // The answer to the delete question is queued before the click that raises it.
  answers = {platform::BoxAnswer::kBoxYes};
  click(&list, 10004);
  std::vector<Record> w = records("wkst");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0]["ID"], "SHIP");
}

}  // namespace
}  // namespace bmtest
