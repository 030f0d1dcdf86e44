// Test prints from the printer dialog and the workstation dialog, through the print device to
// a private print server's queue, a stopped queue, a file and a PDF file.
#include "setup/test_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "platform/spool.h"
#include "setup/output_target.h"
#include "setup/printer_dialogs.h"
#include "setup/wkst_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/cupsd.h"

using namespace store;
using namespace setup;

namespace bmtest {
namespace {

// Drives the test print button of the printer and workstation dialogs and checks both ends of each
// print: the message box the user gets and what arrives in the queue or file. A printer test opens
// one record's dialog, may change its target, clicks the button and then reads boxes[0]. The queue
// tests start a private CUPS server and are skipped or fail early without its tools. The constant
// below is the start of a ZPL label up to the printer's name, so a test can append a name and
// compare prefixes.
const char kZplHead[] = "^XA\n^FO40,40^A0N,40,40^FDBrindlemarch test^FS\n^FO40,100^A0N,30,30^FD";

class TestPrintTest : public SetupTest {
 protected:
  // n counts from 1 while records() counts from 0: item(1) edits ZEBRA, which is
  // records("printer")[0].
  std::unique_ptr<PrinterItemDialog> item(int n) { return item_on<PrinterItemDialog>("printer.t", n); }
};

// The printer's name goes into a field of the label's own language, so characters that would end
// the field or start a command must become blanks. In ZPL these are ^ and ~, so "ZE^BRA~1" prints
// as "ZE BRA 1"; in case 2 it is the double quote, and in plain text the newline.
TEST(TestPrintOutput, LabelsInEachLanguageKeepTheirFieldsWhole) {
  struct Case {
    // Picks the form of the label: 1 gives ZPL, 2 EPL, and 0 plain lines ended by a form feed.
    int language;
    std::string printer;
    std::string label;
  } cases[] = {
      {1, "ZE^BRA~1", std::string(kZplHead) + "ZE BRA 1^FS\n^FO40,150^A0N,30,30^FDnow^FS\n^XZ\n"},
      {2, "EP\"L",
       "\nN\nA40,40,0,4,1,1,N,\"Brindlemarch test\"\nA40,100,0,3,1,1,N,\"EP L\"\nA40,150,0,3,1,1,N,\"now\"\nP1\n"},
      {0, "TEXT\n", "Brindlemarch test\r\nTEXT \r\nnow\r\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(test_label(c.language, c.printer, "now"), c.label);
  }
}

TEST_F(TestPrintTest, PrinterDialogSendsTheLabelToTheQueueAndSaysSo) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  ASSERT_FALSE(cupsd.add_raw_queue("zebra").empty());
  std::string before = bytes("printer");
  auto d = item(1);  // ZEBRA: ZPL, in its own language, on the queue "zebra"
  click(d.get(), PrinterTargetId::kTestPrintId);
  // An ASSERT, because boxes[0] is read next and must exist.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, platform_text("Testutskriften skickades till kön zebra."));
  EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Information);
  std::string got = cupsd.wait_for_output("zebra", 60);
  // rfind with position 0 matches at the start only, so this is a prefix test. The rest of the
  // label is left out of the comparison.
  EXPECT_EQ(got.rfind(std::string(kZplHead) + "ZEBRA^FS", 0), 0u) << got;
  // A test print applies nothing.
  EXPECT_EQ(bytes("printer"), before);
  EXPECT_TRUE(d->isVisible());
}

TEST_F(TestPrintTest, StoppedQueueHoldsTheTestAndTheUserAndTheLogHearOfIt) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  BM_REQUIRE_TOOL("cupsdisable");
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  ASSERT_FALSE(cupsd.add_raw_queue("zebra").empty());
  // A disabled CUPS queue still accepts jobs but does not print them, so the send succeeds and the
  // job stays pending. The reason given here must turn up in both the box and the log.
  ASSERT_EQ(run(tool_path("cupsdisable"), {"-r", "Out of labels", "zebra"}, cupsd.options()).exit_code, 0);
  auto d = item(1);
  click(d.get(), PrinterTargetId::kTestPrintId);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            platform_text("Testutskriften skickades till kön zebra. Kön är stoppad (Out of labels): utskriften väntar "
                          "i kön tills kön startas igen."));
  EXPECT_EQ(platform::spool_pending_jobs("zebra"), 1);
  std::string log = read_file(ctx / "plog.txt");
  EXPECT_NE(log.find("Printer ZEBRA (queue zebra) is stopped: paused \"Out of labels\"; the job waits in the queue"),
            std::string::npos)
      << log;
}

TEST_F(TestPrintTest, TheDialogsValuesArePrintedEvenBeforeTheyAreApplied) {
  // ZEBRA's target changed to a file in the dialog, not applied: the file gets the label.
  std::string file = ctx / "test.zpl";
  auto d = item(1);
  ctl<QComboBox>(d.get(), PrinterTargetId::kTargetKindId)->setCurrentIndex(int(TargetKind::File));
  ctl<QLineEdit>(d.get(), PrinterTargetId::kTargetValueId)->setText(QString::fromStdString(file));
  click(d.get(), PrinterTargetId::kTestPrintId);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, platform_text("Testutskriften skrevs till " + file + "."));
  EXPECT_EQ(read_file(file).rfind(std::string(kZplHead) + "ZEBRA^FS", 0), 0u);
  EXPECT_EQ(records("printer")[0]["PRTYPE"], "1");  // nothing stored
  // The dialog still edits its own record: OK stores the new target on ZEBRA, not elsewhere.
  click(d.get(), SetupButtonId::kIdOk);
  // Read again after OK: r[0] is ZEBRA with its new target, and LASER's UNIT is still empty, so
  // the test print did not move the dialog to another record.
  std::vector<Record> r = records("printer");
  EXPECT_EQ(r[0]["UNIT"], file);
  EXPECT_EQ(r[1]["NAME"], "LASER");
  EXPECT_EQ(r[1]["UNIT"], "");
}

TEST_F(TestPrintTest, PrinterDrawnOnGetsAPageInItsPdfFile) {
  // Qt reads this variable when an application object is created; the 1 replaces a value that is
  // already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string pdf = ctx / "test page.pdf";
  auto d = item(2);  // LASER, drawn on
  ctl<QComboBox>(d.get(), PrinterTargetId::kTargetKindId)->setCurrentIndex(int(TargetKind::File));
  ctl<QLineEdit>(d.get(), PrinterTargetId::kTargetValueId)->setText(QString::fromStdString(pdf));
  click(d.get(), PrinterTargetId::kTestPrintId);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, platform_text("Testutskriften skrevs till " + pdf + "."));
  ASSERT_TRUE(file_exists(pdf));
  // The PDF signature shows that a page was drawn, not label text written under a PDF name.
  EXPECT_EQ(read_file(pdf).rfind("%PDF", 0), 0u);
}

TEST_F(TestPrintTest, AFailureSaysWhy) {
  // A file in a folder that does not exist cannot be opened.
  auto d = item(3);  // FILEPR
  // Only the value changes; the printer's target kind is left as stored.
  ctl<QLineEdit>(d.get(), PrinterTargetId::kTargetValueId)->setText(QString::fromStdString(ctx / "no folder/x.zpl"));
  click(d.get(), PrinterTargetId::kTestPrintId);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            platform_text("Testutskriften kunde inte skickas till " + (ctx / "no folder/x.zpl") + " (fel 1111)."));
  EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Exclamation);
}

TEST_F(TestPrintTest, WorkstationSlotPrintsOnItsPrinterAndPaperAsStored) {
  // A paper without a font gets no device, for a job as for the test.
  TableHandle papers = tb_open("paper.t");
  // Builds a new dialog on each call and clears the boxes first, so the second run sees the
  // changed paper and its single box is its own.
  auto slot_test = [this] {
    TableHandle wkst = tb_open("wkst.t");
    tb_setcurrent(wkst, 1);
    EXPECT_EQ(tb_reload(wkst), TbResult::kOk);
    boxes.clear();
    WorkstationItemDialog d(wkst, false);
    d.show();
    QComboBox* printer = ctl<QComboBox>(&d, 10050);
    printer->setCurrentIndex(printer->findText("Labels to a file"));
    EXPECT_FALSE(ctl<QPushButton>(&d, 10223)->isEnabled());  // an unused slot
    click(&d, 10220);
  };
  slot_test();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            platform_text("Varken pappret LABEL100 eller skrivaren FILEPR anger ett typsnitt som finns ()."));
  // Record 1 is LABEL100, the paper named in the message above. Giving it a font is the only
  // change between the two runs.
  tb_setcurrent(papers, 1);
  EXPECT_EQ(tb_reload(papers), TbResult::kOk);
  tb_set(papers, "FONT", "STD");
  EXPECT_EQ(tb_store(papers), TbResult::kOk);
  slot_test();
  ASSERT_EQ(boxes.size(), 1u);
  // The message shows the target as stored, with its DAT: prefix, while the file itself lands in
  // the test's data folder.
  EXPECT_EQ(boxes[0].text, platform_text("Testutskriften skrevs till DAT:labels.zpl."));
  EXPECT_EQ(read_file(ctx / "labels.zpl").rfind(std::string(kZplHead) + "FILEPR^FS", 0), 0u);
}

}  // namespace
}  // namespace bmtest
