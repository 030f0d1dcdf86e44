// The printers list and the printer item dialog, with the print dialog answered by the test.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "setup/printer_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"

using namespace core;
using namespace store;
using namespace setup;

namespace bmtest {
namespace {

// The tests rely on the four stored printers in their order: record 1 is on queue zebra, 2 on
// laser, 3 writes to a file and 4 is the default printer.
class PrinterDialogTest : public SetupTest {
 protected:
  // Record numbers start at 1, and n 0 opens the dialog for a new printer without loading a
  // record.
  std::unique_ptr<PrinterItemDialog> item(int n) {
    TableHandle t = tb_open("printer.t");
    if (n > 0) {
      tb_setcurrent(t, n);
      EXPECT_EQ(tb_reload(t), TbResult::kOk);
    }
    auto d = std::make_unique<PrinterItemDialog>(t, n == 0);
    d->show();
    return d;
  }
  // The print dialog answers with this queue, or is cancelled when choice is null.
  void print_dialog_answers(const platform::PrinterChoice* choice) {
    // The lambda keeps the pointer, not a copy, so the caller's PrinterChoice must live until the
    // last click that opens the print dialog. TearDown removes the answerer.
    platform::printdialog_set_answerer([this, choice](platform::PrinterChoice* c, bool setup_only) {
      EXPECT_TRUE(setup_only);
      // The device is noted before the answer overwrites it, which shows the queue the print
      // dialog was opened with.
      preset.push_back(c->device);
      // On cancel the passed choice is left untouched and false is returned.
      if (!choice) return false;
      *c = *choice;
      return true;
    });
  }
  std::vector<std::string> preset;
};

TEST_F(PrinterDialogTest, ListHasItsButtons) {
  PrintersListDialog d;
  d.show();
  EXPECT_EQ(ctl<QListWidget>(&d, 10035)->count(), 4);
  EXPECT_EQ(ctl<QPushButton>(&d, 10002)->text(), "Modifiera");
  QPushButton* manage = ctl<QPushButton>(&d, 10090);
  EXPECT_EQ(manage->text(), "Hantera skrivare");
  EXPECT_FALSE(manage->isEnabled());
}

TEST_F(PrinterDialogTest, OpensWithTheStoredChoices) {
  // The expected texts start with the stored character, so each row also tells what the record
  // holds: record 2 has kind 1, language 0 and filter 2.
  struct Case {
    int record;
    const char* kind;
    const char* language;
    const char* filter;
    bool passthru;
    const char* device;
  } cases[] = {
      {1, "1 - Specifik skrivare", "1 - Zebra / ZPL", "0 - No filter", true, "zebra"},
      {2, "1 - Specifik skrivare", "0 - Text", "2 - ANSI to OEM", false, "laser"},
      // A kind the list does not offer gets an entry of its own, so that it stays.
      {3, "4 - Fil, nätverk eller enhet", "1 - Zebra / ZPL", "0 - No filter", true, ""},
      // An empty language opens as "0 - Text".
      {4, "0 - Standard skrivare", "0 - Text", "0 - No filter", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    auto d = item(c.record);
    EXPECT_EQ(ctl<QComboBox>(d.get(), 10033)->currentText(), QString::fromUtf8(c.kind));
    EXPECT_EQ(ctl<QComboBox>(d.get(), 10039)->currentText(), c.language);
    EXPECT_EQ(ctl<QComboBox>(d.get(), 10040)->currentText(), c.filter);
    EXPECT_EQ(ctl<QCheckBox>(d.get(), 10042)->isChecked(), c.passthru);
    EXPECT_EQ(ctl<QLineEdit>(d.get(), 10041)->text(), c.device);
    EXPECT_FALSE(ctl<QLineEdit>(d.get(), 10031)->isEnabled());
    // The queue button needs kind 1 exactly, while the own language needs a kind other than 0 and
    // 2. Record 3 with kind 4 tells the two rules apart: its button is disabled but its check box
    // is enabled.
    bool specific = QString(c.kind).startsWith('1');
    EXPECT_EQ(ctl<QPushButton>(d.get(), 10036)->isEnabled(), specific);
    // The own language can be chosen for every printer of its own (not the default printer,
    // not one chosen before printing).
    bool own = !QString(c.kind).startsWith('0') && !QString(c.kind).startsWith('2');
    EXPECT_EQ(ctl<QCheckBox>(d.get(), 10042)->isEnabled(), own);
    // The language box follows the check box and not the kind: record 2 is a specific printer, yet
    // its language is disabled because the box is unchecked.
    EXPECT_EQ(ctl<QComboBox>(d.get(), 10039)->isEnabled(), c.passthru);
    EXPECT_FALSE(ctl<QPushButton>(d.get(), 10034)->isEnabled());
  }
}

TEST_F(PrinterDialogTest, FilterAndLanguageAreStoredAsTheirFirstCharacter) {
  // The index in the filter box is not the stored value: index 1 is stored as "2" and index 2 as
  // "7". FILTER is derived from it, "0" for filter type 0 and "1" for the others.
  struct Case {
    int filter;
    const char* type;
    const char* flag;
  } cases[] = {{0, "0", "0"}, {1, "2", "1"}, {2, "7", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each round opens the record as the round before stored it, so the check box, filter and
    // language are all set anew.
    auto d = item(2);
    ctl<QCheckBox>(d.get(), 10042)->setChecked(true);
    ctl<QComboBox>(d.get(), 10040)->setCurrentIndex(c.filter);
    ctl<QComboBox>(d.get(), 10039)->setCurrentIndex(2);
    click(d.get(), 1);
    Record r = records("printer")[1];
    EXPECT_EQ(r["FILTERTYPE"], c.type);
    EXPECT_EQ(r["FILTER"], c.flag);
    EXPECT_EQ(r["TYPE"], "2");
    EXPECT_EQ(r["PASSTHRU"], "1");
  }
}

TEST_F(PrinterDialogTest, KindAwayFromSpecificDisablesButKeepsValues) {
  auto d = item(1);
  // Index 2 is the kind chosen before printing. It disables the check box without unchecking it,
  // so the language box stays enabled.
  ctl<QComboBox>(d.get(), 10033)->setCurrentIndex(2);
  EXPECT_FALSE(ctl<QPushButton>(d.get(), 10036)->isEnabled());
  EXPECT_FALSE(ctl<QCheckBox>(d.get(), 10042)->isEnabled());
  EXPECT_TRUE(ctl<QComboBox>(d.get(), 10039)->isEnabled());
  click(d.get(), 1);
  Record r = records("printer")[0];
  EXPECT_EQ(r["PRTYPE"], "2");
  // Values behind disabled controls are written as they were, so switching the kind back later
  // finds the queue and language again.
  EXPECT_EQ(r["PASSTHRU"], "1");
  EXPECT_EQ(r["TYPE"], "1");
  EXPECT_EQ(r["DEVICE"], "zebra");
}

TEST_F(PrinterDialogTest, StoredKindOutsideTheListSurvivesAnApply) {
  auto d = item(3);
  // An edit of the description alone makes the record change. The kind must then be written back
  // as 4, although the list has no regular entry for it.
  QTest::keyClicks(ctl<QLineEdit>(d.get(), 10032), "!");
  click(d.get(), 1);
  Record r = records("printer")[2];
  EXPECT_EQ(r["PRTYPE"], "4");
  EXPECT_EQ(r["UNIT"], "DAT:labels.zpl");
  EXPECT_EQ(r["TEXT"], "Labels to a file!");
}

TEST_F(PrinterDialogTest, ChoosingAQueueFillsDeviceDriverAndPort) {
  platform::PrinterChoice choice{"office", "HP LaserJet", "ipp://10.0.0.5/ipp,print", 1, false};
  print_dialog_answers(&choice);
  auto d = item(2);
  click(d.get(), 10036);
  ASSERT_EQ(preset.size(), 1u);
  // The print dialog starts on the queue stored in the record, not on the system's default.
  EXPECT_EQ(preset[0], "laser");
  EXPECT_EQ(ctl<QLineEdit>(d.get(), 10041)->text(), "office");
  EXPECT_TRUE(d->apply_button()->isEnabled());
  click(d.get(), 1);
  Record r = records("printer")[1];
  EXPECT_EQ(r["DEVICE"], "office");
  // Driver and port come from the same answer as the device. All three must change together, or
  // the record would name one queue and point to another.
  EXPECT_EQ(r["DRIVER"], "HP LaserJet");
  EXPECT_EQ(r["PORT"], "ipp://10.0.0.5/ipp,print");
}

TEST_F(PrinterDialogTest, CancelledPrintDialogChangesNothing) {
  print_dialog_answers(nullptr);
  auto d = item(2);
  click(d.get(), 10036);
  EXPECT_EQ(ctl<QLineEdit>(d.get(), 10041)->text(), "laser");
  // The port is read from the table's current record, so the cancel must leave the data in memory
  // alone as well as the shown device.
  EXPECT_EQ(txt_trim_right(tb_get(d->table(), "PORT")), "ipp://127.0.0.1/printers/laser");
}

TEST_F(PrinterDialogTest, CancelAfterChoosingWritesNothing) {
  std::string before = bytes("printer");
  platform::PrinterChoice choice{"other", "drv", "usb://x", 1, false};
  print_dialog_answers(&choice);
  // The step chooses a queue and then leaves with button 2, so the record in memory has been
  // changed by the time the dialog is cancelled.
  script({[](QDialog* d) {
    click(d, 10036);
    click(d, 2);
  }});
  PrintersListDialog list;
  list.show();
  // Row 1 is record 2, LASER.
  ctl<QListWidget>(&list, 10035)->setCurrentRow(1);
  click(&list, 10002);
  // The whole file is compared, so even a rewrite with equal fields but another layout would fail.
  EXPECT_EQ(bytes("printer"), before);
  // The list reads the stored record again, so a later Modifiera starts from it.
  EXPECT_EQ(txt_trim_right(tb_get(list.table(), "DEVICE")), "laser");
}

TEST_F(PrinterDialogTest, AddedNameIsUpperCaseAndDuplicatesRefused) {
  auto d = item(0);
  QTest::keyClicks(ctl<QLineEdit>(d.get(), 10031), "zebra");
  // The name turns to upper case while it is typed, which is why "zebra" collides with the stored
  // ZEBRA.
  EXPECT_EQ(ctl<QLineEdit>(d.get(), 10031)->text(), "ZEBRA");
  click(d.get(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot apply due to duplicate Id");
  EXPECT_EQ(records("printer").size(), 4u);
  // The refused dialog stays open and usable: the same one takes a new name and then stores it.
  ctl<QLineEdit>(d.get(), 10031)->clear();
  QTest::keyClicks(ctl<QLineEdit>(d.get(), 10031), "new1");
  QTest::keyClicks(ctl<QLineEdit>(d.get(), 10032), "New printer");
  click(d.get(), 1);
  std::vector<Record> all = records("printer");
  ASSERT_EQ(all.size(), 5u);
  // Without further input the kind, language and filter are stored as "0". DEVICE, DRIVER and PORT
  // must be absent from the file, as the maps are compared whole.
  Record expected = {{"NAME", "NEW1"}, {"TEXT", "New printer"}, {"PRTYPE", "0"}, {"PASSTHRU", "0"},
                     {"TYPE", "0"},    {"FILTERTYPE", "0"},     {"FILTER", "0"}};
  EXPECT_EQ(all[4], expected);
}

}  // namespace
}  // namespace bmtest
