// Test prints through the print device, and what to tell the user about them.
#include "setup/test_print.h"

#include <QCoreApplication>
#include <ctime>

#include "job/config_tables.h"
#include "output/print_device.h"
#include "output/settings.h"
#include "platform/bytestream.h"
#include "platform/gdi.h"
#include "platform/serial.h"
#include "platform/spool.h"
#include "setup/setup_dialog.h"
#include "store/table.h"

using namespace store;
using namespace output;
using namespace job;

namespace setup {

namespace {
// Builds a small test output, sends it through a print device and puts the outcome into words for
// the user. setup_test_print works from the settings registries alone, so test_register_printer
// has to run first when the values in a dialog's buffer are to be tested. Printer, paper and font
// are looked up before a device is created; the opened device's kind then decides between
// test_page and test_label. The queue's state is added to the answer last, once the device is
// closed.
constexpr const char* kTestPaper = "BMTEST";
constexpr const char* kTestDocument = "Brindlemarch test";

// The texts' context for the translation.
struct TestPrint {
  Q_DECLARE_TR_FUNCTIONS(TestPrint)
};

// Printer languages quote text their own way; a name must not end a field early.
std::string plain(std::string s, const std::string& bad) {
  // The cast matters where char is signed: a byte such as 0xE5 would be negative, count as below
  // 0x20 and turn into a blank, which would break names with letters outside ASCII.
  for (char& c : s)
    if (bad.find(c) != std::string::npos || static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

std::string now_text() {
  std::time_t t = std::time(nullptr);
  char buf[32];
  // The text is 19 characters long, so it fits the buffer with its ending zero.
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
  return buf;
}

// Where the device sends its output, in the user's words; queue gets the queue's name and
// file tells whether the output is a file.
QString destination(const PrinterSetting& p, DeviceKind kind, std::string* queue, bool* file) {
  // The queue stays empty for output that goes to no queue, and the caller relies on that to skip
  // the queue's state and the spooler's error.
  queue->clear();
  *file = false;
  // A PDF target has to be caught before the queue branch, which takes the same device kind.
  if (kind == DeviceKind::kKindGdi && platform::is_pdf_target(p.port)) {
    *file = true;
    return setup_qt(p.port);
  }
  if (kind == DeviceKind::kKindGdi || kind == DeviceKind::kKindPassThrough) {
    *queue = p.device.empty() && kind == DeviceKind::kKindGdi ? platform::spool_default_printer() : p.device;
    return TestPrint::tr("kön %1").arg(setup_qt(*queue));
  }
  *file = !platform::bytestream_is_socket(p.port) && platform::serial_device_path(p.port).empty() &&
          p.port.rfind("/dev/", 0) != 0;
  // What is left counts as a file only if it is no socket, no serial port and not below /dev/; a
  // port like /dev/usb/lp0 is thus reported as sent to, not written to.
  return setup_qt(p.port);
}

QString queue_state_note(const std::string& queue) {
  platform::QueueStatus s = platform::spool_queue_status(queue);
  // For a queue the spooler does not find, nothing is added to the message.
  if (!s.found) return {};
  QString reasons;
  // Reasons beginning with "cups-" and the bare "paused" are dropped: "paused", "media-empty" and
  // "toner-low" give "media-empty, toner-low".
  for (const std::string& r : s.reasons)
    if (r.rfind("cups-", 0) != 0 && r != "paused") reasons += (reasons.isEmpty() ? "" : ", ") + setup_qt(r);
  if (s.state == platform::QueueState::kQueueStopped) {
    // The reasons come first, then the queue's own message, then the word paused, so the brackets
    // in the text are never empty.
    QString why = !reasons.isEmpty() ? reasons : !s.message.empty() ? setup_qt(s.message) : QString("paused");
    // The note begins with a blank because it is appended to a finished sentence.
    return " " + TestPrint::tr("Kön är stoppad (%1): utskriften väntar i kön tills kön startas igen.").arg(why);
  }
  if (!reasons.isEmpty()) return " " + TestPrint::tr("Skrivaren rapporterar: %1.").arg(reasons);
  return {};
}
}  // namespace

// Only the printer's name is cleaned for the language; when goes in as it is, so it must hold none
// of the language's command characters.
std::string test_label(int language, const std::string& printer, const std::string& when) {
  switch (language) {
    case 1:  // ZPL: ^ and ~ begin commands
      // A printer named "A^B" is printed as "A B", as the ^ would begin a command inside the
      // field.
      return "^XA\n^FO40,40^A0N,40,40^FDBrindlemarch test^FS\n^FO40,100^A0N,30,30^FD" + plain(printer, "^~") +
             "^FS\n^FO40,150^A0N,30,30^FD" + when + "^FS\n^XZ\n";
    case 2:  // EPL: texts in double quotes
      return "\nN\nA40,40,0,4,1,1,N,\"Brindlemarch test\"\nA40,100,0,3,1,1,N,\"" + plain(printer, "\"\\") +
             "\"\nA40,150,0,3,1,1,N,\"" + when + "\"\nP1\n";
    // Language 0 and any unknown number get plain text; the form feed at the end pushes the page
    // out.
    default:
      return "Brindlemarch test\r\n" + plain(printer, "") + "\r\n" + when + "\r\n\f";
  }
}

std::string test_page(const std::string& printer, const std::string& paper, const std::string& when) {
  return "Brindlemarch test\n\nPrinter: " + plain(printer, "") + "\nPaper: " + plain(paper, "") + "\n" + when + "\n";
}

std::string test_register_printer(TableHandle t) {
  int prtype = int(field_number(t, "PRTYPE"));
  bool passthru = field_number(t, "PASSTHRU") != 0;
  std::string name = field_text(t, "NAME");
  // A record without a name is registered as TEST, and the test paper below is tied to that same
  // name.
  if (name.empty()) name = "TEST";
  // The byte-stream, serial and XML kinds take their port from UNIT, as the loader does.
  std::string port = prtype >= 4 && prtype <= 8 ? field_text(t, "UNIT") : field_text(t, "PORT");
  uint32_t flags =
      printer_flags_compose(prtype, passthru ? 1 : 0, int(field_number(t, "FILTER")), int(field_number(t, "FILEMODE")),
                            int(field_number(t, "FORMFEED")), int(field_number(t, "LINEFEED")));
  vprn_addprinter(name, prtype, field_text(t, "FONT"), flags, int(field_number(t, "FILTERTYPE")),
                  field_text(t, "DEVICE"), field_text(t, "DRIVER"), port);
  // The codes are set by printer name, so this comes after the printer is registered.
  vprn_setprintercodes(name, field_text(t, "INIT"), field_text(t, "EXIT"));
  // A label for a printer in its own language, an A4 page for one drawn on, in millimetres.
  vprn_addpaper(kTestPaper, passthru ? "T" : "F", name, "STD", paper_flags_compose(kTestPaper, 1, 1, 0, 1));
  if (passthru)
    vprn_setpapersize(kTestPaper, 100, 50, 0);
  else
    vprn_setpapersize(kTestPaper, 210, 297, 0);
  vprn_setpapermargins(kTestPaper, 10, 10, 10, 10);
  // These repeat the paper sizes given above, 100 by 50 or 210 by 297, and must change together
  // with them.
  vprn_setpaperlabels(kTestPaper, 1, passthru ? 100 : 210, 1, passthru ? 50 : 297);
  return kTestPaper;
}

TestPrintResult setup_test_print(const std::string& printer, const std::string& paper, int language) {
  TestPrintResult r;
  PrinterSetting* p = vprn_findprinter(printer);
  if (!p) {
    r.text = TestPrint::tr("Skrivaren %1 finns inte i skrivartabellen.").arg(setup_qt(printer));
    return r;
  }
  if (!vprn_findpaper(paper)) {
    r.text = TestPrint::tr("Pappret %1 finns inte i papperstabellen.").arg(setup_qt(paper));
    return r;
  }
  // The device takes the paper's font, else the printer's, as a job's device does.
  PaperSetting* pa = vprn_findpaper(paper);
  // The paper's font wins even when it is not registered: the printer's font is tried only if the
  // paper names none.
  std::string font = !pa->font.empty() ? pa->font : p->font;
  if (!vprn_findfont(font)) {
    r.text = TestPrint::tr("Varken pappret %1 eller skrivaren %2 anger ett typsnitt som finns (%3).")
                 .arg(setup_qt(paper), setup_qt(printer), setup_qt(font));
    return r;
  }
  int h = vprn_create(nullptr, paper, printer, "", "", kDevNoSourcePrint, "", kTestDocument);
  if (!h) {
    r.text = TestPrint::tr("Testutskriften kunde inte förberedas för %1.").arg(setup_qt(printer));
    return r;
  }
  int rc = vprn_open(h);
  PrintDevice* d = vprn_device(h);
  std::string queue;
  bool file = false;
  // Worked out before rc is looked at, since the failure and the success text both name the
  // destination, and while the handle still exists, since d belongs to it.
  QString where = destination(d->printer, printer_device_kind(d->printer.flags), &queue, &file);
  if (rc != 0) {
    r.text = TestPrint::tr("Testutskriften kunde inte skickas till %1 (fel %2).").arg(where).arg(rc);
    // The spooler's last error is added only when the output was meant for a queue.
    if (!queue.empty() && !platform::spool_last_error().empty()) r.text += " " + setup_qt(platform::spool_last_error());
    vprn_destroy(h);
    return r;
  }
  std::string when = now_text();
  std::string text =
      d->kind == DeviceKind::kKindGdi ? test_page(printer, paper, when) : test_label(language, printer, when);
  vprn_write(h, 1, -1, text);
  vprn_close(h);
  vprn_destroy(h);
  // This holds for a stopped queue too; the note in the text then says that the print is waiting.
  r.sent = true;
  if (file)
    r.text = TestPrint::tr("Testutskriften skrevs till %1.").arg(where);
  else
    r.text = TestPrint::tr("Testutskriften skickades till %1.").arg(where) +
             (queue.empty() ? QString() : queue_state_note(queue));
  return r;
}

}  // namespace setup
