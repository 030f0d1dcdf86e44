// bmtool preview run as a program in a home without any configuration: the demo delivery
// note and a code template drawn to PNG and PDF pages, and the failures a designer meets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/form_support.h"

namespace {

// Runs bmtool's preview command as a separate process and judges it by exit code, output streams
// and the files it leaves. The tests share one fixture, which puts the subcommand before the
// arguments and names outputs inside its own fresh home. Pages are read back with outside tools,
// bar codes from PNG and text and page size from PDF, so a test asks for its tools before it
// draws. gtest builds a new fixture for each test, so files carry over only between runs within
// one test.
const std::string kNote = std::string(BM_SOURCE_DIR) + "/demo/jobs/deliverynote.brindlemarch";
const std::string kData = std::string(BM_TEST_DATA) + "/engine/";

class BmtoolPreview : public testing::Test {
 protected:
  bmtest::RunResult preview(const std::vector<std::string>& args) {
    std::vector<std::string> full{"preview"};
    full.insert(full.end(), args.begin(), args.end());
    return bmtest::run(bmtest::program_path("bmtool"), full, home_.options());
  }
  std::string out(const std::string& name) const { return home_.home() + "/" + name; }
  bmtest::FreshHome home_;
};

TEST_F(BmtoolPreview, DeliveryNoteToPicturesOnePerRecord) {
  BM_REQUIRE_TOOL("zbarimg");
  bmtest::RunResult r = preview({kNote, "-o", out("note.png")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The pages written, one line each: the job's three records.
  EXPECT_EQ(r.out, out("note.png") + "\n" + out("note-2.png") + "\n" + out("note-3.png") + "\n");
  // A4 at 150 dpi: 1240 x 1754 pixels (the PNG header's width and height).
  std::string png = bmtest::read_file(out("note.png"));
  // be32(20) reads the bytes 20 to 23, so the size is asserted before the lambda indexes the
  // string.
  ASSERT_GT(png.size(), 24u);
  // PNG stores its integers with the high byte first: 1240 is 00 00 04 D8, that is 4 * 256 + 216.
  // The uint8_t casts matter where char is signed, since D8 would otherwise widen to a negative
  // number and spoil the sum.
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
  };
  // 210 mm / 25.4 * 150 gives 1240.2 and 297 mm gives 1753.9, both rounded to the nearest pixel.
  EXPECT_EQ(be32(16), 1240u);
  EXPECT_EQ(be32(20), 1754u);
  // Each page carries its record's order number as a bar code.
  EXPECT_EQ(formtest::zbar(out("note.png")), std::vector<std::string>{"CODE-128:ORD-1001"});
  EXPECT_EQ(formtest::zbar(out("note-3.png")), std::vector<std::string>{"CODE-128:ORD-1003"});
  // Nothing of a configuration was needed or made.
  EXPECT_FALSE(bmtest::file_exists(home_.data("printer.t")));
}

TEST_F(BmtoolPreview, PdfWithPaperAndRecordChosen) {
  BM_REQUIRE_TOOL("pdftotext");
  BM_REQUIRE_TOOL("pdfinfo");
  // The customers list is also the expected page count: three names without --record, one with it.
  // Sizes are in points, 72 to the inch, so LETTER at 8.5 x 11 inches is 612 x 792. Landscape
  // swaps the sides, yet the expected paper name stays A5.
  struct Case {
    std::vector<std::string> options;
    const char* size;
    std::vector<std::string> customers;
  } cases[] = {
      {{}, "595 x 842 pts (A4)", {"Berg Hardware", "Lund Tools", "\xC3\x85kesson & Son"}},
      {{"--paper", "LETTER", "--record", "2"}, "612 x 792 pts (letter)", {"Lund Tools"}},
      {{"--paper", "A5", "--landscape", "--record", "1"}, "595 x 420 pts (A5)", {"Berg Hardware"}},
  };
  // A separate PDF for each case keeps one from passing on the file of the case before. The trace
  // is set before n++, so its number is the one in the file name.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string pdf = out("note" + std::to_string(n++) + ".pdf");
    std::vector<std::string> args{kNote, "-o", pdf};
    args.insert(args.end(), c.options.begin(), c.options.end());
    bmtest::RunResult r = preview(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(formtest::pdf_info(pdf, "Page size"), c.size);
    std::vector<std::string> pages = formtest::pdf_pages(pdf, out("note.txt"));
    // Fatal on purpose: the loop below uses the page index on the customers list too.
    ASSERT_EQ(pages.size(), c.customers.size());
    for (size_t i = 0; i < pages.size(); ++i)
      EXPECT_NE(pages[i].find("Delivery note for " + c.customers[i]), std::string::npos) << pages[i];
  }
}

TEST_F(BmtoolPreview, CodeTemplateShowsWhatThePrinterWouldReceive) {
  BM_REQUIRE_TOOL("pdftotext");
  // The template comes first and its data file second. The paper 100x150 is taken as millimetres:
  // 100 / 25.4 * 72 is 283 points and 150 gives 425.
  bmtest::RunResult r =
      preview({kData + "label.zpl", kData + "items.xml", "-o", out("label.pdf"), "--paper", "100x150"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(formtest::pdf_info(out("label.pdf"), "Page size"), "283 x 425 pts");
  std::vector<std::string> pages = formtest::pdf_pages(out("label.pdf"), out("label.txt"));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find("^FO50,50^FDWidget & Co^FS"), std::string::npos) << pages[0];
  // The four blanks are part of the match, so a preview that collapses runs of spaces fails here.
  EXPECT_NE(pages[0].find("^FO50,100^FDPrice    12.50^FS"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[1].find("^FDGadget"), std::string::npos) << pages[1];  // qty 0: the IF drops it
  EXPECT_NE(pages[2].find("^FDBolt^FS"), std::string::npos) << pages[2];
}

TEST_F(BmtoolPreview, FailuresSayWhatIsWrong) {
  // The two files fail in different ways: broken.xml closes vformat while form and formitem are
  // still open, and open.xml simply stops. Each has its own message below.
  bmtest::write_file(out("broken.xml"), "<vformat name=\"x\"><form name=\"MAIN\"><formitem></vformat>");
  bmtest::write_file(out("open.xml"), "<vformat name=\"x\"><form name=\"MAIN\">");
  // Exit code 1 stands for a preview that failed, 2 for a command line without the output option.
  // An empty message means that only the exit code is compared.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  } cases[] = {
      {{kNote, "-o", out("note.gif")}, 1, "bmtool: the output must end in .png or .pdf\n"},
      {{kNote, "-o", out("note.png"), "--paper", "B9"}, 1, "bmtool: unknown paper B9\n"},
      {{out("missing.xml"), "-o", out("x.png")}, 1, ""},
      {{out("broken.xml"), "-o", out("x.png")}, 1, "bmtool: the form cannot be read\n"},
      {{out("open.xml"), "-o", out("x.png")}, 1, "bmtool: the form has no end (</vformat>)\n"},
      {{kNote, "-o", out("x.png"), "--record", "7"}, 1, "bmtool: no record 7\n"},
      {{kNote}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    bmtest::RunResult r = preview(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (*c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
}

}  // namespace
