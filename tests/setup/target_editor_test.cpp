// The printer's output target: read from and written to printer.t's fields, checked, and
// edited in the printer dialog with the print server's queues and the serial ports present.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "setup/output_target.h"
#include "setup/printer_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/cupsd.h"

using namespace setup;

namespace bmtest {
namespace {

// The arguments follow the order of the members of TargetFields. Fields left out are empty, so a
// row in the tables below names just what matters to it.
TargetFields fields(int prtype, bool passthru, std::string device = {}, std::string driver = {}, std::string port = {},
                    std::string unit = {}) {
  return {prtype, passthru, std::move(device), std::move(driver), std::move(port), std::move(unit)};
}

TEST(OutputTarget, FieldsReadAsTheirKind) {
  // The field that holds the value depends on the kind: a queue is read from the device, a PDF
  // file of a type 1 printer from the port, and the other targets from the unit. A COM name makes
  // the target serial even under type 4. The driver counts as settings for a serial target only,
  // so the queue with driver "HP" reads with empty settings.
  struct Case {
    const char* what;
    TargetFields f;
    TargetKind kind;
    std::string value, settings;
  } cases[] = {
      {"queue", fields(1, false, "office", "HP", "ipp://h/q"), TargetKind::Queue, "office", ""},
      {"queue kind 3", fields(3, false, "office"), TargetKind::Queue, "office", ""},
      {"PDF file drawn on", fields(1, false, "x", "", "DAT:out.PDF"), TargetKind::File, "DAT:out.PDF", ""},
      {"label file", fields(4, true, "", "", "", "DAT:labels.zpl"), TargetKind::File, "DAT:labels.zpl", ""},
      {"XML file", fields(8, false, "", "", "", "/tmp/out.xml"), TargetKind::File, "/tmp/out.xml", ""},
      {"network", fields(5, true, "", "", "", "socket://10.0.0.9:9100"), TargetKind::Network, "socket://10.0.0.9:9100",
       ""},
      {"device", fields(4, true, "", "", "", "/dev/usb/lp0"), TargetKind::Device, "/dev/usb/lp0", ""},
      {"serial kind 7", fields(7, true, "", "19200,e,7,2/xon", "", "COM2"), TargetKind::Serial, "COM2",
       "19200,e,7,2/xon"},
      {"serial through a stream", fields(4, true, "", "9600", "", "COM:/dev/ttyUSB0"), TargetKind::Serial,
       "COM:/dev/ttyUSB0", "9600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TargetChoice t = target_read(c.f);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.value, c.value);
    EXPECT_EQ(t.settings, c.settings);
  }
}

TEST(OutputTarget, WritingStoresWhatThePrintDeviceReadsAndReadsBack) {
  // A type that already fits the new target is kept, such as 6 for a queue, 8 for a file or 5 for
  // a device; otherwise it moves to 1, 4 or 7. Fields the new target does not use mostly stay, so
  // "DAT:x.zpl" remains in the unit after a change to a queue. The port is the exception: a PDF
  // path left there would make the queue read back as a file.
  struct Case {
    const char* what;
    TargetFields before;
    TargetChoice choice;
    TargetFields after;
  } cases[] = {
      {"queue",
       fields(4, true, "", "drv", "", "DAT:x.zpl"),
       {TargetKind::Queue, "office", ""},
       fields(1, true, "office", "drv", "", "DAT:x.zpl")},
      {"queue after a PDF file",
       fields(1, false, "", "", "/tmp/a.pdf"),
       {TargetKind::Queue, "office", ""},
       fields(1, false, "office")},
      {"queue keeps kind 6", fields(6, false, "old"), {TargetKind::Queue, "new", ""}, fields(6, false, "new")},
      {"PDF file for a printer drawn on",
       fields(1, false, "office", "d", "ipp://x"),
       {TargetKind::File, "/tmp/out.pdf", ""},
       fields(1, false, "office", "d", "/tmp/out.pdf")},
      {"file for a printer in its language",
       fields(1, true, "office"),
       {TargetKind::File, "DAT:l.zpl", ""},
       fields(4, true, "office", "", "", "DAT:l.zpl")},
      {"XML file stays 8",
       fields(8, true, "", "", "", "a.xml"),
       {TargetKind::File, "b.xml", ""},
       fields(8, true, "", "", "", "b.xml")},
      {"network",
       fields(1, true, "office"),
       {TargetKind::Network, "socket://printer:9100", ""},
       fields(4, true, "office", "", "", "socket://printer:9100")},
      {"device keeps 5",
       fields(5, true),
       {TargetKind::Device, "/dev/usb/lp1", ""},
       fields(5, true, "", "", "", "/dev/usb/lp1")},
      {"serial",
       fields(1, true, "office", "HP"),
       {TargetKind::Serial, "COM1", "9600,n,8,1/xon"},
       fields(7, true, "office", "9600,n,8,1/xon", "", "COM1")},
      {"serial instead of a device",
       fields(4, true, "", "", "", "/dev/usb/lp0"),
       {TargetKind::Serial, "COM2", ""},
       fields(7, true, "", "", "", "COM2")},
      {"serial through a stream stays",
       fields(5, true, "", "", "", "COM1"),
       {TargetKind::Serial, "COM2", "9600"},
       fields(5, true, "", "9600", "", "COM2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The write works on a copy that starts from the old fields, since the result depends on the
    // type and values already there.
    TargetFields f = c.before;
    target_write(c.choice, f);
    EXPECT_EQ(f.prtype, c.after.prtype);
    EXPECT_EQ(f.device, c.after.device);
    EXPECT_EQ(f.driver, c.after.driver);
    EXPECT_EQ(f.port, c.after.port);
    EXPECT_EQ(f.unit, c.after.unit);
    // Reading the written fields must give the choice back. This catches a leftover field that
    // would make the reader see another kind, even where the writer did what its row expects.
    TargetChoice back = target_read(f);
    EXPECT_EQ(back.kind, c.choice.kind);
    EXPECT_EQ(back.value, c.choice.value);
    EXPECT_EQ(back.settings, c.choice.settings);
  }
  // The default printer and the printer chosen before printing have no target of their own.
  EXPECT_FALSE(target_editable(0));
  EXPECT_FALSE(target_editable(2));
  EXPECT_TRUE(target_editable(1));
  EXPECT_TRUE(target_editable(7));
}

TEST(OutputTarget, ChecksRefuseWhatThePrintDeviceCannotReach) {
  struct Case {
    TargetChoice choice;
    bool passthru;
    TargetProblem problem;
  } cases[] = {
      {{TargetKind::Queue, "office", ""}, false, TargetProblem::Ok},
      {{TargetKind::Queue, "", ""}, false, TargetProblem::Empty},
      {{TargetKind::File, "DAT:labels.zpl", ""}, true, TargetProblem::Ok},
      {{TargetKind::File, "DAT:labels.zpl", ""}, false, TargetProblem::NotPdf},
      {{TargetKind::File, "/tmp/x.PDF", ""}, false, TargetProblem::Ok},
      {{TargetKind::Network, "socket://10.0.0.1:9100", ""}, true, TargetProblem::Ok},
      {{TargetKind::Network, "socket://[::1]", ""}, true, TargetProblem::Ok},
      {{TargetKind::Network, "socket://:9100", ""}, true, TargetProblem::NotSocket},
      {{TargetKind::Network, "10.0.0.1:9100", ""}, true, TargetProblem::NotSocket},
      {{TargetKind::Network, "socket://h:70000", ""}, true, TargetProblem::NotSocket},
      {{TargetKind::Device, "/dev/usb/lp0", ""}, true, TargetProblem::Ok},
      {{TargetKind::Device, "/tmp/lp0", ""}, true, TargetProblem::NotDevice},
      {{TargetKind::Device, "/dev/", ""}, true, TargetProblem::NotDevice},
      {{TargetKind::Serial, "COM3", ""}, true, TargetProblem::Ok},
      {{TargetKind::Serial, "COM:/dev/ttyUSB0", ""}, true, TargetProblem::Ok},
      {{TargetKind::Serial, "/dev/ttyS0", ""}, true, TargetProblem::NotSerial},
      {{TargetKind::Serial, "COM0", ""}, true, TargetProblem::NotSerial},
  };
  // The rows have no names, so a failure is traced by its row number, counted from 0.
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    EXPECT_EQ(target_check(c.choice, c.passthru), c.problem);
  }
}

class TargetEditorTest : public SetupTest {
 protected:
  // item_on takes the table that is already open, if there is one, and reloads the record from it.
  // The item dialogs of a test thus share one table handle.
  std::unique_ptr<PrinterItemDialog> item(int n) { return item_on<PrinterItemDialog>("printer.t", n); }
};

TEST_F(TargetEditorTest, EachKindIsStoredAndReadBackThroughTheDialog) {
  // The order of the rows matters, because each round edits the record the round before stored.
  // The PDF file has to bring the type back from 7 to 1, and the queue that follows has to clear
  // the port holding /tmp/zebra.pdf.
  struct Case {
    const char* what;
    TargetKind kind;
    bool passthru;
    const char* value;
    const char* settings;
    Record stored;  // the fields on disk afterwards
  } cases[] = {
      {"file", TargetKind::File, true, "DAT:zebra.zpl", "", {{"PRTYPE", "4"}, {"UNIT", "DAT:zebra.zpl"}}},
      {"network",
       TargetKind::Network,
       true,
       "socket://192.168.1.50:9100",
       "",
       {{"PRTYPE", "4"}, {"UNIT", "socket://192.168.1.50:9100"}}},
      {"device", TargetKind::Device, true, "/dev/usb/lp0", "", {{"PRTYPE", "4"}, {"UNIT", "/dev/usb/lp0"}}},
      {"serial",
       TargetKind::Serial,
       true,
       "COM:/dev/ttyUSB0",
       "19200,e,7,2/xon",
       {{"PRTYPE", "7"}, {"UNIT", "COM:/dev/ttyUSB0"}, {"DRIVER", "19200,e,7,2/xon"}}},
      {"PDF file", TargetKind::File, false, "/tmp/zebra.pdf", "", {{"PRTYPE", "1"}, {"PORT", "/tmp/zebra.pdf"}}},
      {"queue", TargetKind::Queue, true, "zebra", "", {{"PRTYPE", "1"}, {"DEVICE", "zebra"}, {"PORT", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto d = item(1);  // ZEBRA: a queue of its own
      // The check box decides where a file target goes: checked, the path is stored in UNIT with
      // type 4; unchecked, in PORT with type 1.
      ctl<QCheckBox>(d.get(), 10042)->setChecked(c.passthru);
      // The enum value is used as the index, so the entries of the box must stand in the order of
      // TargetKind.
      ctl<QComboBox>(d.get(), PrinterTargetId::kTargetKindId)->setCurrentIndex(int(c.kind));
      // A serial target has a port box of its own that takes free text, and a settings line; file,
      // network and device share one value line. A queue gets no input here: the device "zebra"
      // has stayed in the record through the earlier rounds.
      if (c.kind == TargetKind::Serial) {
        ctl<QComboBox>(d.get(), PrinterTargetId::kTargetSerialId)->setEditText(c.value);
        ctl<QLineEdit>(d.get(), PrinterTargetId::kTargetSettingsId)->setText(c.settings);
      } else if (c.kind != TargetKind::Queue) {
        ctl<QLineEdit>(d.get(), PrinterTargetId::kTargetValueId)->setText(c.value);
      }
      // The type follows the kind of target.
      EXPECT_EQ(ctl<QComboBox>(d.get(), 10033)->currentText().left(1).toStdString(), c.stored.at("PRTYPE"));
      click(d.get(), SetupButtonId::kIdOk);
      // A refused target would leave the dialog open, and the message then shows the text of the
      // last box to explain why.
      EXPECT_FALSE(d->isVisible()) << (boxes.empty() ? "" : boxes.back().text);
    }
    Record r = records("printer")[0];
    // Just the listed fields are compared. A field missing on disk reads as empty here, which is
    // how the queue row's PORT of "" is met.
    for (const auto& [field, value] : c.stored) EXPECT_EQ(r[field], value) << field;
    auto again = item(1);
    EXPECT_EQ(ctl<QComboBox>(again.get(), PrinterTargetId::kTargetKindId)->currentIndex(), int(c.kind));
    // The reopened dialog must give the same choice from the stored fields alone.
    TargetChoice shown = again->target_choice();
    EXPECT_EQ(shown.value, c.value);
    EXPECT_EQ(shown.settings, c.settings);
  }
}

TEST_F(TargetEditorTest, AWrongValueIsRefusedWithItsFieldFocused) {
  auto d = item(1);
  // The file is read before any change so that it can be compared byte for byte after the refusal.
  std::string before = bytes("printer");
  ctl<QComboBox>(d.get(), PrinterTargetId::kTargetKindId)->setCurrentIndex(int(TargetKind::Network));
  QLineEdit* value = ctl<QLineEdit>(d.get(), PrinterTargetId::kTargetValueId);
  value->setText("192.168.1.50");
  click(d.get(), SetupButtonId::kIdOk);
  ASSERT_EQ(boxes.size(), 1u);
  // Boxes hold Windows-1252 text while this source is UTF-8, so the expected text is converted
  // before comparing.
  EXPECT_EQ(boxes[0].text, platform_text("Kan inte utföra: en nätverksskrivare anges som socket://värd:port"));
  EXPECT_TRUE(d->isVisible());
  // The dialog's own focus widget is asked, which works without the window being active on the
  // offscreen platform.
  EXPECT_EQ(d->focusWidget(), value);
  EXPECT_EQ(bytes("printer"), before);
}

TEST_F(TargetEditorTest, QueuesOfTheServerWithDescriptionAndStateAndTheChoiceStored) {
  // The test runs a real print server and its tools, so it depends on these programs being
  // installed.
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  BM_REQUIRE_TOOL("cupsdisable");
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  // The returned path is the file the queue prints to and is needed for the port check at the end;
  // an empty string means the queue was not made.
  std::string out = cupsd.add_raw_queue("office");
  ASSERT_FALSE(out.empty());
  ASSERT_FALSE(cupsd.add_raw_queue("labels").empty());
  // The description given with -D must show up in the queue's entry, and the reason given with -r
  // below must follow "Stoppad:" in the other one.
  ASSERT_EQ(run(tool_path("lpadmin"), {"-p", "office", "-D", "Kontorets skrivare"}, cupsd.options()).exit_code, 0);
  ASSERT_EQ(run(tool_path("cupsdisable"), {"-r", "Papper slut", "labels"}, cupsd.options()).exit_code, 0);
  auto d = item(2);  // LASER, on the queue "laser" that this server lacks
  QComboBox* queues = ctl<QComboBox>(d.get(), PrinterTargetId::kTargetQueueId);
  QStringList entries;
  for (int i = 0; i < queues->count(); ++i) entries << queues->itemText(i);
  // The stored queue first, then the server's in its order.
  EXPECT_EQ(entries, QStringList({"laser (finns inte på skrivarservern)", "labels (Stoppad: Papper slut)",
                                  QString::fromUtf8("office – Kontorets skrivare (Redo)")}));
  // The stored queue stays selected although the server does not have it. Opening the dialog must
  // not move the printer to another queue.
  EXPECT_EQ(queues->currentIndex(), 0);
  // The entry's data is the bare queue name, while its text also carries description and state.
  // Searching by data keeps the lookup independent of both.
  queues->setCurrentIndex(queues->findData("office"));
  // The device line follows the queue box at once, so both controls name the same queue.
  EXPECT_EQ(ctl<QLineEdit>(d.get(), 10041)->text(), "office");
  click(d.get(), SetupButtonId::kIdOk);
  Record r = records("printer")[1];
  EXPECT_EQ(r["DEVICE"], "office");
  EXPECT_EQ(r["PORT"], "file://" + out);
  // The driver name comes from the server too, so the test asks only that there is one.
  EXPECT_FALSE(r["DRIVER"].empty());
}

}  // namespace
}  // namespace bmtest
