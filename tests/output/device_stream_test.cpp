// Byte-stream, XML-file and pass-through devices: the bytes they send, against reference files.
#include <gtest/gtest.h>

#include <climits>

#include "output/print_device.h"
#include "output/print_device_backends.h"
#include "output/settings.h"
#include "tests/support/test_support.h"

using namespace output;

namespace {

std::string reference(const std::string& name) {
  return bmtest::read_file(std::string(BM_TEST_DATA) + "/output/" + name);
}

class StreamDevice : public testing::Test {
 protected:
  void SetUp() override {
    vprn_addfont("STD", "", nullptr);
    vprn_addpaper("P72", "T", "", "STD", 0);  // 80 columns, 72 rows
  }
  void TearDown() override { vprn_destroyall(); }

  // A byte-stream printer writing to out.txt in the data directory.
  int make(int prtype, int formfeed, int linefeed, const std::string& init = "", const std::string& exit = "",
           int filter_type = 0, uint32_t device_flags = kDevNoSourcePrint, const std::string& source = "") {
    uint32_t flags = printer_flags_compose(prtype, 1, 1, 0, formfeed, linefeed);
    vprn_addprinter("BS", prtype, "", flags, filter_type, "", "", prtype == 8 ? "out.xml" : "out.txt");
    vprn_setprintercodes("BS", init, exit);
    return vprn_create(nullptr, "P72", "BS", "", "", device_flags, source, "Brindlemarch Dokument");
  }
  std::string output(const std::string& name = "out.txt") { return bmtest::read_file(ctx_ / name); }

  bmtest::ScopedContext ctx_;
};

TEST_F(StreamDevice, InitAndExitStrings) {
  int h = make(4, 0, 0, "^[@", "\\^^M");
  ASSERT_GT(h, 0);
  ASSERT_EQ(vprn_open(h), 0);
  EXPECT_EQ(vprn_write(h, 0, -1, "ABC"), 0);
  EXPECT_EQ(vprn_device(h)->column, 0);  // writes leave the column
  vprn_close(h);
  EXPECT_EQ(output(), reference("stream_codes.bin"));
}

TEST_F(StreamDevice, DecodingOfCodes) {
  struct Case {
    const char* codes;
    std::string bytes;
  };
  const Case cases[] = {
      {"^[@", "\x1b@"},  // escape and an at sign
      {"\\^", "^"},      // a quoted caret
      {"@@A", "@A"},     // a quoted at sign
      {"^M^J", "\r\n"},  // low five bits
      {"AB^", "AB"},     // a trailing caret ends the text
      {"@\\", "\\"},     // a quoted backslash
      {"X\\", "X\\"},    // a trailing quote stands for itself
      {"~A", "~A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    EXPECT_EQ(vprn_decodecodes(c.codes), c.bytes);
  }
}

TEST_F(StreamDevice, CodeFilesAndNothingCodes) {
  bmtest::write_file(ctx_ / "init.bin", std::string("\x00\x01\xFF", 3));
  bmtest::write_file(ctx_ / "exit.txt", "E{1}\nE2\n");
  int h = make(5, 0, 0, ">B init.bin", ">T  exit.txt", 3);
  ASSERT_EQ(vprn_open(h), 0);
  vprn_close(h);
  // ">T" copies the lines without their line ends, converted with the printer's table.
  EXPECT_EQ(output(), std::string("\x00\x01\xFF", 3) +
                          "E\x84"
                          "1\x86"
                          "E2");

  int m = make(4, 0, 0, ">M", ">Mabc");
  ASSERT_EQ(vprn_open(m), 0);
  vprn_close(m);
  EXPECT_EQ(output(), "");  // overwrite mode, and ">M" sends nothing
}

TEST_F(StreamDevice, LineFeedVariants) {
  struct Case {
    int linefeed;
    const char* file;
  };
  const Case cases[] = {
      {0, "linefeed_default.bin"}, {1, "linefeed_crlf.bin"}, {2, "linefeed_none.bin"}, {3, "linefeed_default.bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int h = make(4, 0, c.linefeed);
    ASSERT_EQ(vprn_open(h), 0);
    PrintDevice& d = *vprn_device(h);
    vprn_puttext(d, "A");
    EXPECT_EQ(d.column, 1);
    vprn_newline(d, d.printer.flags);
    vprn_puttext(d, "B");
    vprn_newline(d, d.printer.flags);
    EXPECT_EQ(d.row, 2);
    EXPECT_EQ(d.column, 0);
    vprn_close(h);
    vprn_destroy(h);
    EXPECT_EQ(output(), reference(c.file));
  }
}

TEST_F(StreamDevice, FormFeedVariants) {
  struct Case {
    int formfeed;
    const char* file;
  };
  const Case cases[] = {{1, "formfeed_lines.bin"}, {0, "formfeed_default.bin"}, {2, "formfeed_none.bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int h = make(4, c.formfeed, 0);
    ASSERT_EQ(vprn_open(h), 0);
    PrintDevice& d = *vprn_device(h);
    vprn_moveto(d, 10, 0);
    EXPECT_EQ(d.row, 10);
    vprn_newpage(d);
    EXPECT_EQ(d.row, 0);
    EXPECT_EQ(d.page_number, 2);
    vprn_puttext(d, "X");
    vprn_close(h);
    vprn_destroy(h);
    EXPECT_EQ(output(), reference(c.file));
  }
}

TEST_F(StreamDevice, MoveBeyondThePageStopsAtANewPage) {
  int h = make(4, 0, 0);
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  vprn_moveto(d, 100, 3);
  EXPECT_EQ(d.row, 0);
  EXPECT_EQ(d.page_number, 2);
  EXPECT_EQ(d.column, 3);
  vprn_puttext(d, "Z");
  vprn_close(h);
  EXPECT_EQ(output(), reference("moveto_100.bin"));
}

// A column far beyond any line (a form can place an item at the end of the int range)
// pads to the widest line only, and the column after text there does not overflow.
TEST_F(StreamDevice, MoveFarRightStopsAtTheWidestLine) {
  int h = make(4, 0, 0);
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  vprn_moveto(d, 0, INT_MAX);
  EXPECT_EQ(d.column, 32767);
  d.column = INT_MAX - 1;
  vprn_puttext(d, "xyz");
  EXPECT_EQ(d.column, INT_MAX);
  vprn_close(h);
  vprn_destroy(h);
  EXPECT_EQ(output(), std::string(32767, ' ') + "xyz");
}

TEST_F(StreamDevice, AppendsUnlessOverwrite) {
  bmtest::write_file(ctx_ / "out.txt", "old;");
  uint32_t flags = printer_flags_compose(4, 0, 1, 1, 0, 0);  // FILEMODE 1: append
  vprn_addprinter("APP", 4, "", flags, 0, "", "", "out.txt");
  int h = vprn_create(nullptr, "P72", "APP", "", "", kDevNoSourcePrint, "", "d");
  ASSERT_EQ(vprn_open(h), 0);
  vprn_write(h, 0, 3, "newer");  // a length cuts the data
  vprn_close(h);
  EXPECT_EQ(output(), "old;new");
  // Reopened after a close, the device appends again.
  ASSERT_EQ(vprn_open(h), 0);
  vprn_write(h, 1, -1, "+");
  vprn_close(h);
  EXPECT_EQ(output(), "old;new+");
}

TEST_F(StreamDevice, SourceFileCopiedAtOpen) {
  bmtest::write_file(ctx_ / "src.txt", reference("copy_source.txt"));
  int text = make(4, 0, 0, "INIT", "", 3, kDevNoForm1, "src.txt");
  ASSERT_EQ(vprn_open(text), 0);
  vprn_close(text);
  EXPECT_EQ(output(), reference("copy_text.bin"));

  int binary = make(4, 0, 0, "", "", 3, kDevBinaryCopy, "src.txt");
  ASSERT_EQ(vprn_open(binary), 0);
  vprn_close(binary);
  EXPECT_EQ(output(), reference("copy_binary.bin"));

  // A source that cannot be read fails the open and leaves the device closed.
  int missing = make(4, 0, 0, "", "", 0, kDevBinaryCopy, "missing.txt");
  EXPECT_EQ(vprn_open(missing), 1);
  EXPECT_EQ(vprn_device(missing)->open, 0);
}

TEST_F(StreamDevice, XmlFileHeaderAndRootOnly) {
  int h = make(8, 0, 0, "^[@", "x", 0, kDevNoSourcePrint, "DAT:forms/label.vfm");
  ASSERT_EQ(vprn_open(h), 0);
  EXPECT_EQ(vprn_device(h)->kind, DeviceKind::kKindXml);
  vprn_write(h, 0, -1, "ignored");  // text and codes do not go into the XML file
  vprn_close(h);
  EXPECT_EQ(output("out.xml"), reference("xml_empty.xml"));
}

TEST_F(StreamDevice, XmlElements) {
  int h = make(8, 0, 0, "", "", 3, kDevNoSourcePrint, "label.vfm");
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  vprn_putboundary(d, false, "record");
  EXPECT_EQ(vprn_putelement(d, "NAME", 0, "Ann"), OutputResult::kOk);
  EXPECT_EQ(d.column, 3 + 8 + 6);
  EXPECT_EQ(vprn_putelement(d, "CITY", 1, "{lmhult"), OutputResult::kOk);
  EXPECT_EQ(vprn_putelement(d, "", 0, "refused"), OutputResult::kRefused);
  vprn_putboundary(d, true, "record");
  vprn_moveto(d, 0, 40);  // nothing on an XML file
  vprn_close(h);
  EXPECT_EQ(output("out.xml"), reference("xml_elements.xml"));

  // Other kinds answer 0 and write nothing, so that the caller falls back to text.
  int s = make(4, 0, 0);
  ASSERT_EQ(vprn_open(s), 0);
  EXPECT_EQ(vprn_putelement(*vprn_device(s), "NAME", 0, "Ann"), OutputResult::kOk);
  vprn_close(s);
  EXPECT_EQ(output(), "");
}

// The form side as the renderer and section interpreter attach it.
std::vector<std::string> g_calls;
int g_item;

TEST_F(StreamDevice, FormHooksTakeBarCodesAndThePageFoot) {
  PrintDeviceFormHooks hooks;
  hooks.barcode_text = [](PrintDevice&, std::string_view text, bool in_cell) {
    g_calls.push_back(std::string(in_cell ? "cell " : "queue ") + std::string(text));
    return true;
  };
  hooks.end_label = [](PrintDevice& d, int flags) {
    g_calls.push_back("foot " + std::to_string(flags));
    d.page_begun = 0;
  };
  vprn_set_form_hooks(hooks);
  int h = make(4, 0, 0);
  ASSERT_EQ(vprn_open(h), 0);
  PrintDevice& d = *vprn_device(h);
  vprn_putconvertedcell(d, "plain");
  EXPECT_EQ(d.column, 0);  // a cell text leaves the column
  d.current_item = reinterpret_cast<FormItem*>(&g_item);
  vprn_puttext(d, "4711");
  EXPECT_EQ(d.column, 4);
  d.current_item = nullptr;
  d.page_begun = 1;
  vprn_close(h);
  vprn_set_form_hooks({});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"queue 4711", "foot 0"}));
  EXPECT_EQ(output(), "plain");
}

TEST_F(StreamDevice, PassThroughInPiecesOfAtMost65533) {
  std::vector<size_t> pieces;
  std::string sent;
  int ended = 0;
  vprn_set_rawspool({[](const std::string& queue, const std::string& doc) {
                       EXPECT_EQ(queue, "zebra");
                       EXPECT_EQ(doc, "Brindlemarch Dokument");
                       return 7;
                     },
                     [&](int job, const void* data, size_t n) {
                       EXPECT_EQ(job, 7);
                       pieces.push_back(n);
                       sent.append(static_cast<const char*>(data), n);
                       return true;
                     },
                     [&](int) {
                       ++ended;
                       return true;
                     },
                     {}});
  vprn_addprinter("RAW", 1, "", printer_flags_compose(1, 1, 1, 1, 0, 0), 0, "zebra", "", "");
  vprn_setprintercodes("RAW", "^[@", "");  // codes go only to byte streams and serial ports
  int h = vprn_create(nullptr, "P72", "RAW", "", "", kDevNoSourcePrint, "", "Brindlemarch Dokument");
  ASSERT_EQ(vprn_open(h), 0);
  EXPECT_EQ(vprn_device(h)->kind, DeviceKind::kKindPassThrough);
  std::string data(70000, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char('A' + i % 26);
  EXPECT_EQ(vprn_write(h, 0, -1, data), 0);
  vprn_close(h);
  vprn_set_rawspool({});
  std::string sizes;
  for (size_t n : pieces) sizes += std::to_string(n) + "\n";
  EXPECT_EQ(sizes, reference("passthrough_70000_pieces.txt"));
  EXPECT_EQ(sent, data);
  EXPECT_EQ(ended, 1);
}

TEST_F(StreamDevice, PassThroughThatTheSpoolerRefusesStaysClosed) {
  vprn_set_rawspool({[](const std::string&, const std::string&) { return 0; }, {}, {}, {}});
  vprn_addprinter("RAW", 1, "", printer_flags_compose(1, 1, 1, 1, 0, 0), 0, "nowhere", "", "");
  int h = vprn_create(nullptr, "P72", "RAW", "", "", kDevNoSourcePrint, "", "d");
  EXPECT_EQ(vprn_open(h), kVprnNotOpen);
  EXPECT_EQ(vprn_write(h, 0, -1, "x"), kVprnNotOpen);
  vprn_set_rawspool({});
}

TEST_F(StreamDevice, UnreachablePortLeavesTheDeviceClosed) {
  vprn_addprinter("BAD", 4, "", 2, 0, "", "", "/nonexistent-folder/out.txt");
  int h = vprn_create(nullptr, "P72", "BAD", "", "", kDevNoSourcePrint, "", "d");
  EXPECT_EQ(vprn_open(h), kVprnNotOpen);
  EXPECT_EQ(vprn_device(h)->open, 0);
  vprn_close(h);  // nothing when not open
}

}  // namespace
