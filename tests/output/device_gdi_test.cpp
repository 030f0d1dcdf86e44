// Printers drawn on: the open sequence, cell metrics, pages, and the print dialog at open.
#include <gtest/gtest.h>

#include "output/print_device.h"
#include "output/print_device_backends.h"
#include "output/printer_select.h"
#include "output/settings.h"
#include "platform/gdi_recording.h"
#include "platform/printdialog.h"
#include "tests/support/test_support.h"

using namespace output;

namespace {

// A recording surface whose lines outlive the device (it is let go at close).
struct Seen {
  // Filled when a surface is destroyed, so it is read after vprn_close and holds the lines of the
  // surface that went last.
  std::vector<std::string> lines;
  platform::PrinterTarget target;
  // Counts requests to the factory, including those it answers with no surface.
  int made = 0;
};
class KeptDC : public platform::RecordingDC {
 public:
  KeptDC(Seen& seen) : RecordingDC(2480, 3508, 300), seen_(seen) {}
  // Runs before the base class is torn down, so the recorded lines can still be copied. The Seen
  // must outlive the surface.
  ~KeptDC() override { seen_.lines = lines(); }

 private:
  Seen& seen_;
};

// rfind with position 0 matches at the start of a line and nowhere else; the bool adds 0 or 1.
size_t count(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

class GdiDevice : public testing::Test {
 protected:
  void SetUp() override {
    // The factory captures the fixture, which is why TearDown has to take it out again.
    vprn_set_dc_factory([this](const platform::PrinterTarget& t) -> std::unique_ptr<platform::DeviceContext> {
      seen_.target = t;
      ++seen_.made;
      if (fail_) return nullptr;
      auto dc = std::make_unique<KeptDC>(seen_);
      // The two offsets differ so that label_shift shows which one was used: 50 for portrait, 60
      // for landscape.
      dc->set_cap(platform::DeviceCap::PhysicalOffsetX, 50);
      dc->set_cap(platform::DeviceCap::PhysicalOffsetY, 60);
      dc->fail_start_doc(fail_start_);
      return dc;
    });
    vprn_set_default_printer([] { return std::string("office"); });
    // In tenths of a millimetre, and unlike the 2100 x 2970 of a PDF file, so a test can tell
    // which source the paper size came from.
    vprn_set_paper_size([](const std::string&, int* w, int* l) { *w = 2159, *l = 2794; });
    vprn_addfont("STD", "", nullptr);
  }
  void TearDown() override {
    // Comes first: a device still open lets its surface go here, and that writes into seen_.
    vprn_destroyall();
    vprn_set_dc_factory({});
    vprn_set_default_printer({});
    vprn_set_paper_size({});
    platform::printdialog_set_answerer({});
  }
  // Registers P and W anew on each call. prtype 0 takes the default printer, 1 the named one, and
  // 2 asks in the print dialog at open.
  int make(uint32_t paper_flags, int cols, int rows, int orient, int prtype, const std::string& port = "") {
    vprn_addpaper("P", "F", "", "STD", paper_flags);
    vprn_setpapersize("P", cols, rows, orient);
    vprn_addprinter("W", prtype, "", printer_flags_compose(prtype, 0, 1, 1, 0, 0), 0, "laser", "drv", port);
    return vprn_create(nullptr, "P", "W", "", "", kDevNoSourcePrint, "", "Brindlemarch Dokument");
  }

  bmtest::ScopedContext ctx_;
  Seen seen_;
  // Read by the factory at each request, so a test can switch them between two opens of the same
  // handle.
  bool fail_ = false, fail_start_ = false;
};

TEST_F(GdiDevice, CellMetricsByPaper) {
  // 2480 x 3508 pixels at 300 dpi (209 x 297 mm); the 10-point font is 42 pixels high and
  // 21 wide on average.
  struct Case {
    const char* name;
    uint32_t flags;
    int cols, rows, orient;
    int char_width, line_height, divisor, out_cols, out_rows, label_shift;
  };
  const Case cases[] = {
      {"fixed width, fixed height", 0x200, 80, 60, 0, 31, 58, 1, 80, 60, 50},
      {"columns from the font", 0x100, 80, 60, 0, 21, 42, 1, 118, 83, 50},
      {"landscape shift", 0x000, 80, 0, 1, 31, 42, 1, 80, 83, 60},
      {"millimetres", 0x002, 0, 0, 0, 11866, 11811, 1000, 0, 0, 0},
      {"fixed width of no columns", 0x000, 0, 10, 0, 21, 42, 1, 0, 83, 50},
      {"fixed height of no rows", 0x200, 80, 0, 0, 31, 1, 1, 80, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int h = make(c.flags, c.cols, c.rows, c.orient, 1);
    ASSERT_EQ(vprn_open(h), 0);
    PrintDevice& d = *vprn_device(h);
    EXPECT_EQ(d.kind, DeviceKind::kKindGdi);
    EXPECT_EQ(d.char_width, c.char_width);
    EXPECT_EQ(d.line_height, c.line_height);
    EXPECT_EQ(d.divisor, c.divisor);
    EXPECT_EQ(d.paper.cols, c.out_cols);
    EXPECT_EQ(d.paper.rows, c.out_rows);
    EXPECT_EQ(d.label_shift, c.label_shift);
    EXPECT_EQ(d.horizontal_resolution, 2480);
    EXPECT_EQ(seen_.target.printer, "laser");
    EXPECT_EQ(seen_.target.landscape, c.orient != 0);
    // The queue's paper, turned for landscape.
    EXPECT_EQ(seen_.target.paper_width, 2159);
    EXPECT_EQ(d.paper_width, c.orient ? 2794 : 2159);
    EXPECT_EQ(d.paper_length, c.orient ? 2159 : 2794);
    vprn_close(h);
    vprn_destroy(h);
    EXPECT_EQ(count(seen_.lines, "create_font"), 1u);
    EXPECT_NE(std::find(seen_.lines.begin(), seen_.lines.end(), "start_doc Brindlemarch Dokument"), seen_.lines.end());
    EXPECT_EQ(count(seen_.lines, "end_doc"), 1u);
    EXPECT_EQ(count(seen_.lines, "delete_object 4"), 1u);  // the device font goes with the context
    // The registry's paper is left as it was.
    EXPECT_EQ(vprn_findpaper("P")->cols, c.cols);
  }
}

TEST_F(GdiDevice, DeviceFontFromThePointSize) {
  int h = make(0x200, 80, 60, 0, 1);
  ASSERT_EQ(vprn_open(h), 0);
  vprn_close(h);
  // 10 points at 300 dpi are 10 * 300 / 72 = 41.67, rounded to 42. In GDI a negative height asks
  // for the character height without internal leading, and width 0 leaves the width to the font.
  EXPECT_NE(std::find(seen_.lines.begin(), seen_.lines.end(), "create_font 4 Arial h=-42 w=0 wt=400"),
            seen_.lines.end());
}

TEST_F(GdiDevice, SixtiethNewLineEndsThePage) {
  int h = make(0x200, 80, 60, 0, 1);
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  vprn_puttext(d, "top");
  // Rows count from 0, so 59 new lines reach row 59, the last of 60; the next one ends the page.
  for (int i = 0; i < 59; ++i) vprn_newline(d, d.printer.flags);
  EXPECT_EQ(d.page_number, 1);
  EXPECT_EQ(d.row, 59);
  vprn_newline(d, d.printer.flags);
  EXPECT_EQ(d.page_number, 2);
  EXPECT_EQ(d.row, 0);
  // The new page is counted but not yet started on the surface; that waits until something is
  // drawn on it.
  EXPECT_EQ(d.page_started, 0);
  // Row comes before column: column 4 lands at x = 4 * 31 = 124 and row 2 at y = 2 * 58 = 116.
  vprn_moveto(d, 2, 4);
  vprn_puttext(d, "next");
  vprn_close(h);
  const std::vector<std::string> want = {"start_page", "text_out 0,0 top",      "end_page",
                                         "start_page", "text_out 124,116 next", "end_page"};
  std::vector<std::string> got;
  for (auto& l : seen_.lines)
    if (l.rfind("start_page", 0) == 0 || l.rfind("end_page", 0) == 0 || l.rfind("text_out", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, want);
}

TEST_F(GdiDevice, CodeOutputPrintsAsLines) {
  int h = make(0x200, 80, 60, 0, 1);
  ASSERT_EQ(vprn_open(h), 0);
  // A "\r\n" counts as one line end. The empty line still takes row 2, so "fourth" stands on row 3
  // at y = 3 * 58 = 174. The form feed turns the page, and the final "\n" leaves row 1.
  ASSERT_EQ(vprn_write(h, 0, -1, "first\r\nsecond\n\nfourth\fnext page\n"), 0);
  PrintDevice& d = *vprn_device(h);
  EXPECT_EQ(d.page_number, 2);
  EXPECT_EQ(d.row, 1);
  vprn_close(h);
  std::vector<std::string> got;
  for (auto& l : seen_.lines)
    if (l.rfind("start_page", 0) == 0 || l.rfind("end_page", 0) == 0 || l.rfind("text_out", 0) == 0) got.push_back(l);
  const std::vector<std::string> want = {
      "start_page", "text_out 0,0 first", "text_out 0,58 second",   "text_out 0,174 fourth",
      "end_page",   "start_page",         "text_out 0,0 next page", "end_page"};
  EXPECT_EQ(got, want);
}

TEST_F(GdiDevice, NewPageEndsAStartedPage) {
  int h = make(0x200, 80, 60, 0, 1);
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  // Nothing has been drawn, yet both calls put out a blank page. The third page is never started,
  // so close adds no further pair.
  vprn_newpage(d);
  vprn_newpage(d);
  EXPECT_EQ(d.page_number, 3);
  vprn_close(h);
  EXPECT_EQ(count(seen_.lines, "start_page"), 2u);
  EXPECT_EQ(count(seen_.lines, "end_page"), 2u);
}

TEST_F(GdiDevice, FailuresLeaveTheDeviceClosed) {
  // Here the surface is made but its document cannot start, so the open has to let the surface go
  // again; with fail_ there is no surface at all.
  fail_start_ = true;
  int h = make(0, 80, 60, 0, 1);
  EXPECT_EQ(vprn_open(h), kVprnNotOpen);
  EXPECT_EQ(vprn_device(h)->open, 0);
  EXPECT_EQ(vprn_device(h)->dc(), nullptr);
  fail_start_ = false;
  fail_ = true;
  EXPECT_EQ(vprn_open(h), kVprnNotOpen);
  fail_ = false;
  EXPECT_EQ(vprn_open(h), 0);  // a closed device may be opened again
}

TEST_F(GdiDevice, DefaultPrinterAndPdfPort) {
  int h = make(0, 80, 60, 1, 0);
  ASSERT_EQ(vprn_open(h), 0);
  // The row names "laser", but prtype 0 takes the default printer, and the device's own copy of
  // the row keeps that name.
  EXPECT_EQ(seen_.target.printer, "office");
  EXPECT_EQ(vprn_device(h)->printer.device, "office");
  vprn_close(h);

  // The DAT: port resolves to a file in the context's directory, and that path is handed to the
  // factory as the printer.
  int p = make(0, 80, 60, 1, 1, "DAT:out.pdf");
  ASSERT_EQ(vprn_open(p), 0);
  EXPECT_EQ(seen_.target.printer, ctx_ / "out.pdf");
  // A4 of a PDF file, turned for landscape.
  EXPECT_EQ(vprn_device(p)->paper_width, 2970);
  EXPECT_EQ(vprn_device(p)->paper_length, 2100);
  vprn_close(p);
}

TEST_F(GdiDevice, DialogAtOpenIsAskedOnce) {
  int asked = 0;
  platform::printdialog_set_answerer([&](platform::PrinterChoice* c, bool setup_only) {
    ++asked;
    EXPECT_FALSE(setup_only);
    // The dialog starts from the registered printer and the paper's orientation; what it returns
    // replaces both for this device.
    EXPECT_EQ(c->device, "laser");
    c->device = "chosen";
    c->driver = "Generic PCL";
    c->port = "ipp://host/printers/chosen";
    EXPECT_FALSE(c->landscape);
    c->landscape = true;
    c->copies = 3;
    return true;
  });
  int h = make(0, 80, 60, 0, 2);
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  EXPECT_EQ(seen_.target.printer, "chosen");
  EXPECT_EQ(seen_.target.copies, 3);
  EXPECT_TRUE(seen_.target.landscape);
  EXPECT_EQ(d.printer.device, "chosen");
  EXPECT_EQ(d.printer.driver, "Generic PCL");
  EXPECT_EQ(d.printer.port, "ipp://host/printers/chosen");
  // The request to ask is cleared in the device's copy once answered, which is why the second open
  // reuses the choice and asked stays 1.
  EXPECT_EQ(d.printer.flags & 0x60, 0u);
  vprn_close(h);
  ASSERT_EQ(vprn_open(h), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(seen_.target.printer, "chosen");
  vprn_close(h);
  // The registry still asks for the next device.
  EXPECT_EQ(vprn_findprinter("W")->flags, 0x40u);
}

TEST_F(GdiDevice, CancelledDialogLeavesTheDeviceClosed) {
  platform::printdialog_set_answerer([](platform::PrinterChoice*, bool) { return false; });
  int h = make(0, 80, 60, 0, 2);
  EXPECT_EQ(vprn_open(h), kVprnNotOpen);
  // The dialog comes before the surface, so a cancel leaves nothing to undo, and the request to
  // ask stays set.
  EXPECT_EQ(seen_.made, 0);
  EXPECT_EQ(vprn_device(h)->printer.flags, 0x40u);
}

TEST_F(GdiDevice, HeadlessDialogIsCancelled) {
  // With no answerer set, the dialog counts as cancelled.
  int h = make(0, 80, 60, 0, 2);
  EXPECT_EQ(vprn_open(h), kVprnNotOpen);
  EXPECT_EQ(seen_.made, 0);
}

TEST_F(GdiDevice, DialogOfAPassThroughPrinter) {
  std::string queue;
  // Stands in for the raw spooler. The first function returns the job number, where 0 would mean
  // refusal, and records the queue it was given.
  vprn_set_rawspool({[&](const std::string& q, const std::string&) {
                       queue = q;
                       return 3;
                     },
                     [](int, const void*, size_t) { return true; },
                     [](int) { return true; },
                     {}});
  platform::printdialog_set_answerer([](platform::PrinterChoice* c, bool) {
    c->device = "zebra";
    return true;
  });
  vprn_addpaper("P", "T", "", "STD", 0);
  vprn_addprinter("R", 2, "", 0x41, 0, "", "", "");  // pass-through chosen in the dialog
  int h = vprn_create(nullptr, "P", "R", "", "", kDevNoSourcePrint, "", "d");
  ASSERT_EQ(vprn_open(h), 0);
  EXPECT_EQ(queue, "zebra");
  EXPECT_EQ(vprn_device(h)->printer.device, "zebra");  // no default printer asked for first
  vprn_close(h);
  // TearDown does not reset this hook, and it refers to the local queue, so it goes before the
  // test ends.
  vprn_set_rawspool({});
}

TEST(ChoosePrinter, PresetAndAnswer) {
  struct Case {
    std::string text;
    bool ok;
    const char* preset_device;
    const char* preset_driver;
    const char* preset_port;
    std::string result;
  };
  // The text is split at its commas into device, driver and port, and what follows a third comma
  // is dropped. On success it is replaced by the choice; on cancel it is emptied and the answer is
  // 0.
  const Case cases[] = {
      {"laser,drv,lpt1", true, "laser", "drv", "lpt1", "picked,Generic,usb://x"},
      {"laser,drv,lpt1,extra", true, "laser", "drv", "lpt1", "picked,Generic,usb://x"},
      {"laser,drv", true, "", "", "", "picked,Generic,usb://x"},  // fewer than two commas: no preset
      {"", true, "", "", "", "picked,Generic,usb://x"},
      {"laser,drv,lpt1", false, "laser", "drv", "lpt1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::printdialog_set_answerer([&](platform::PrinterChoice* choice, bool setup_only) {
      EXPECT_TRUE(setup_only);
      EXPECT_EQ(choice->device, c.preset_device);
      EXPECT_EQ(choice->driver, c.preset_driver);
      EXPECT_EQ(choice->port, c.preset_port);
      // Filled in even when the answer is false, so the empty result shows that a cancelled choice
      // is thrown away.
      choice->device = "picked";
      choice->driver = "Generic";
      choice->port = "usb://x";
      return c.ok;
    });
    // vprn_chooseprinter overwrites its argument, so it gets a copy of the table's text.
    std::string text = c.text;
    EXPECT_EQ(vprn_chooseprinter(nullptr, text), c.ok ? 1 : 0);
    EXPECT_EQ(text, c.result);
  }
  // There is no fixture to do this, and the answerer refers to the finished loop's variables; the
  // headless test below also needs it gone.
  platform::printdialog_set_answerer({});
}

TEST(ChoosePrinter, HeadlessIsCancelled) {
  std::string text = "a,b,c";
  EXPECT_EQ(vprn_chooseprinter(nullptr, text), 0);
  EXPECT_EQ(text, "");
}

TEST(DeviceCreate, LookupsAndFallbacks) {
  bmtest::ScopedContext ctx;
  vprn_addfont("STD", "", nullptr);
  vprn_addfont("BIG", "", nullptr);
  vprn_addprinter("PR", 4, "BIG", 2, 0, "", "", "out.txt");
  vprn_addprinter("NOFONT", 4, "", 2, 0, "", "", "");
  vprn_addpaper("WITHPR", "T", "PR", "", 0);
  vprn_addpaper("WITHFONT", "T", "PR", "STD", 0);
  vprn_addpaper("BARE", "T", "", "", 0);
  struct Case {
    const char* paper;
    const char* printer;
    const char* font;
    bool made;
    const char* printer_used;
    const char* font_used;
  };
  const Case cases[] = {
      {"WITHPR", "", "", true, "PR", "BIG"},    // paper's printer, then the printer's font
      {"WITHFONT", "", "", true, "PR", "STD"},  // the paper's font first
      {"WITHFONT", "PR", "BIG", true, "PR", "BIG"}, {"NOPAPER", "PR", "STD", false, "", ""},
      {"BARE", "", "STD", false, "", ""},     // no printer at all
      {"BARE", "NOFONT", "", false, "", ""},  // no font anywhere
      {"WITHPR", "PR", "NOSUCH", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paper << "/" << c.printer << "/" << c.font);
    int h = vprn_create(nullptr, c.paper, c.printer, c.font, "", 0, "", "Document name longer than the field");
    if (!c.made) {
      EXPECT_EQ(h, 0);
      continue;
    }
    ASSERT_GT(h, 0);
    PrintDevice* d = vprn_device(h);
    EXPECT_EQ(d->tag, PrintDevice::kMarker);
    EXPECT_EQ(d->printer.name, c.printer_used);
    EXPECT_EQ(d->font.name, c.font_used);
    // Names are cut to 31 characters.
    EXPECT_EQ(d->document_name, "Document name longer than the f");
  }
  // Handles count on from 1; failed creations take none.
  EXPECT_EQ(vprn_devicecount(), 3u);
  EXPECT_NE(vprn_device(3), nullptr);
  // A port given at creation overrides the printer's in the device's copy; the registry keeps
  // "out.txt".
  int port = vprn_create(nullptr, "WITHPR", "", "", "other.txt", 0, "", "d");
  EXPECT_EQ(port, 4);
  EXPECT_EQ(vprn_device(port)->printer.port, "other.txt");
  EXPECT_EQ(vprn_findprinter("PR")->port, "out.txt");

  EXPECT_EQ(vprn_setsection(port, 10, "MAIN", ""), kVprnBadSlot);
  // Overlong values are cut, not refused: the section name to 11 characters, the form to 39.
  EXPECT_EQ(vprn_setsection(port, 8, "MAINSECTIONLONG", std::string(50, 'f')), 0);
  EXPECT_EQ(vprn_device(port)->paper.section_names[8], "MAINSECTION");
  EXPECT_EQ(vprn_device(port)->paper.section_forms[8].size(), 39u);
  EXPECT_EQ(vprn_setformtext(port, ""), 0);
  EXPECT_EQ(vprn_device(port)->device_flags & kDevFormText, 0u);
  EXPECT_EQ(vprn_setmargins(port, 1, 2, 3, 4), 0);
  EXPECT_EQ(vprn_device(port)->paper.rmarg, 3);

  // Unknown handles answer 1101 everywhere.
  EXPECT_EQ(vprn_open(99), kVprnNoDevice);
  EXPECT_EQ(vprn_write(99, 0, -1, "x"), kVprnNoDevice);
  EXPECT_EQ(vprn_setsection(99, 1, "A", ""), kVprnNoDevice);
  EXPECT_EQ(vprn_runsection(port, 8), kVprnNotOpen);
  // A device whose form cannot be had stays closed.
  EXPECT_EQ(vprn_open(port), kVprnNoForm);
  vprn_destroy(port);
  EXPECT_EQ(vprn_device(port), nullptr);
  vprn_destroyall();
  EXPECT_EQ(vprn_devicecount(), 0u);
}

}  // namespace
