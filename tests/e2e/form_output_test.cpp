// Form jobs to PDF-file printers through the real program: pages kept when the device opens
// again, clipping with and without "N", the paper of a PDF file, prefixed picture names,
// text that reads back as written, and the same rounding in code templates and forms.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/e2e/form_support.h"

namespace {

using formtest::item;

const std::vector<std::pair<std::string, int>> kFields = {{"vuser", 10}, {"nr", 5}, {"text", 40}};

std::string record_form() {
  return formtest::vformat(item("t", "20", "20", 10, 150, "F1", "-", "Record [$data.nr] for [$data.vuser]"));
}

class FormOutput : public testing::Test {
 protected:
  void install(const std::string& filemode) {
    home_.install({formtest::pdf_printer("PDF", pdf_, "1", filemode)}, {formtest::mm_paper("A4", "PDF")}, "PDF", "A4");
  }
  std::vector<std::string> pages() { return formtest::pdf_pages(pdf_, home_.home() + "/out.txt"); }
  // The record numbers in page order ("Record 2 for U2" gives "2/U2").
  std::vector<std::string> records() {
    std::vector<std::string> out;
    for (const std::string& p : pages()) {
      size_t at = p.find("Record ");
      if (at == std::string::npos) {
        out.push_back("?");
        continue;
      }
      std::string line = p.substr(at + 7, p.find('\n', at) - at - 7);
      size_t sp = line.find(" for ");
      out.push_back(line.substr(0, sp) + "/" + line.substr(sp + 5));
    }
    return out;
  }
  formtest::FormHome home_;
  std::string pdf_ = home_.home() + "/printed.pdf";
};

TEST_F(FormOutput, PagesStayWhenTheDeviceOpensAgainOrASecondFormFollows) {
  BM_REQUIRE_TOOL("pdftotext");
  const std::vector<formtest::Row> alternating = {
      {{"vuser", "U1"}, {"nr", "1"}}, {{"vuser", "U2"}, {"nr", "2"}}, {{"vuser", "U1"}, {"nr", "3"}}};
  struct Case {
    const char* name;
    std::string filemode;
    std::string body;
    std::vector<std::string> records;
  } cases[] = {
      // U2 sits at another workstation: the device closes and opens again for each record.
      {"users at two workstations, file overwritten",
       "0",
       formtest::form_job(kFields, alternating, record_form()),
       {"1/U1", "2/U2", "3/U1"}},
      {"users at two workstations, file appended",
       "1",
       formtest::form_job(kFields, alternating, record_form()),
       {"1/U1", "2/U2", "3/U1"}},
      {"two formtemplate elements",
       "0",
       formtest::form_job(kFields, {{{"vuser", "U1"}, {"nr", "1"}}, {{"vuser", "U1"}, {"nr", "2"}}}, record_form()) +
           formtest::form_job(kFields, {{{"vuser", "U1"}, {"nr", "3"}}}, record_form()),
       {"1/U1", "2/U1", "3/U1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(pdf_.c_str());
    install(c.filemode);
    bmtest::RunResult r = home_.run(jobtest::job(c.body));
    EXPECT_EQ(r.exit_code, 0) << r.err << home_.log();
    EXPECT_EQ(records(), c.records);
  }
}

TEST_F(FormOutput, FileModeDecidesWhetherAnEarlierJobsPagesStay) {
  BM_REQUIRE_TOOL("pdftotext");
  for (const std::string mode : {"0", "1"}) {
    SCOPED_TRACE("FILEMODE " + mode);
    std::remove(pdf_.c_str());
    install(mode);
    ASSERT_EQ(
        home_.run(jobtest::job(formtest::form_job(kFields, {{{"vuser", "U1"}, {"nr", "1"}}}, record_form()))).exit_code,
        0);
    ASSERT_EQ(
        home_.run(jobtest::job(formtest::form_job(kFields, {{{"vuser", "U2"}, {"nr", "2"}}}, record_form()))).exit_code,
        0);
    // FILEMODE 1 appends, as a file printer does; FILEMODE 0 starts the file again per job.
    std::vector<std::string> want = {"2/U2"};
    if (mode == "1") want.insert(want.begin(), "1/U1");
    EXPECT_EQ(records(), want);
  }
}

TEST_F(FormOutput, NoClippingFlagLetsTextRunPastItsCell) {
  BM_REQUIRE_TOOL("pdftoppm");
  install("0");
  // A cell 30 mm wide at x 20 whose text is about 90 mm long.
  const std::string text = "Overlong text that runs far past its cell";
  for (const std::string flags1 : {"-", "N"}) {
    SCOPED_TRACE("flags1 " + flags1);
    std::remove(pdf_.c_str());
    std::string form = formtest::vformat(item("t", "20", "20", 10, 30, "F1", "-", text, flags1) +
                                         item("t", "40", "20", 10, 30, "F1", "-", "Short", flags1));
    bmtest::RunResult r = home_.run(jobtest::job(formtest::form_job(kFields, {{{"nr", "1"}}}, form)));
    ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
    formtest::Gray page = formtest::page_gray(pdf_, 1, 100, home_.home() + "/clip");
    ASSERT_GT(page.width, 0);
    // Inside the cell there is text either way; beyond its right edge only with "N".
    EXPECT_GT(page.dark_mm(20, 20, 50, 30, 100), 50);
    int beyond = page.dark_mm(51, 20, 120, 30, 100);
    if (flags1 == "N")
      EXPECT_GT(beyond, 50);
    else
      EXPECT_EQ(beyond, 0);
    // A text that fits is the same with or without.
    EXPECT_GT(page.dark_mm(20, 40, 50, 50, 100), 20);
  }
}

TEST_F(FormOutput, PdfFileTakesItsPaperFromThePaperTable) {
  BM_REQUIRE_TOOL("pdfinfo");
  struct Case {
    const char* name;
    formtest::Row paper;
    const char* size;  // as pdfinfo prints it
  } cases[] = {
      {"a Letter paper",
       {{"NAME", "LETTER"}, {"TYPE", "F"}, {"PRINTER", "PDF"}, {"FONT", "STD"}},
       "612 x 792 pts (letter)"},
      {"a millimetre Letter sheet", formtest::mm_paper("USLETTER", "PDF", 216, 279), "612 x 791 pts"},
      {"A4 in millimetres", formtest::mm_paper("A4MM", "PDF"), "595 x 842 pts (A4)"},
      {"a label 100 x 50 mm", formtest::mm_paper("LABEL100", "PDF", 100, 50), "283 x 142 pts"},
      {"a landscape A5",
       {{"NAME", "A5"}, {"TYPE", "F"}, {"PRINTER", "PDF"}, {"FONT", "STD"}, {"ORIENT", "1"}},
       "595 x 420 pts (A5)"},
      {"a paper of no known size",
       {{"NAME", "PLAIN"}, {"TYPE", "F"}, {"PRINTER", "PDF"}, {"FONT", "STD"}},
       "595 x 842 pts (A4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(pdf_.c_str());
    home_.install({formtest::pdf_printer("PDF", pdf_)}, {c.paper}, "PDF", c.paper.at("NAME"));
    bmtest::RunResult r = home_.run(jobtest::job(
        formtest::form_job(kFields, {{{"nr", "1"}}}, formtest::vformat(item("t", "5", "5", 6, 40, "-", "-", "Size")))));
    ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
    EXPECT_EQ(formtest::pdf_info(pdf_, "Page size"), c.size);
  }
}

// A 2 x 2 picture of 24 bits, red.
std::string red_bmp() {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char(v >> 8));
  };
  u32(14 + 40 + 16);
  u32(0);
  u32(14 + 40);
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  u32(16);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int row = 0; row < 2; ++row) b += std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
  return b;
}

TEST_F(FormOutput, PictureNamesKeepTheirPrefix) {
  BM_REQUIRE_TOOL("pdfimages");
  install("0");
  std::string picture = red_bmp();
  std::remove(home_.data("pfx.bmp").c_str());
  bmtest::write_file(home_.data("pfx.bmp"), picture);
  std::string form = formtest::vformat(item("BM", "20", "20", 20, 20, "-", "-", "DAT:pfx.bmp", "C"));
  bmtest::RunResult r = home_.run(jobtest::job(formtest::form_job(kFields, {{{"nr", "1"}}}, form)));
  ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
  bmtest::RunResult list = bmtest::run(bmtest::tool_path("pdfimages"), {"-list", pdf_});
  // A header of two lines, then one line per picture on the page.
  EXPECT_EQ(jobtest::count(list.out, "\n"), 3) << list.out;
}

// The picture of an images container named with a prefix lands in that folder, where the
// BM item finds it.
TEST_F(FormOutput, ImagesContainerKeepsThePrefixOfItsPictures) {
  BM_REQUIRE_TOOL("pdfimages");
  install("0");
  std::string picture = bmtest::base64(red_bmp());
  std::string images = "<images><image name=\"DAT:pfx.bmp\" size=\"" + std::to_string(picture.size()) + "\">" +
                       picture + "</image></images>\n";
  std::string form = formtest::vformat(item("BM", "20", "20", 20, 20, "-", "-", "DAT:pfx.bmp", "C"), "", 0, images);
  bmtest::RunResult r = home_.run(jobtest::job(formtest::form_job(kFields, {{{"nr", "1"}}}, form)));
  ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
  EXPECT_TRUE(bmtest::file_exists(home_.data("pfx.bmp")));
  bmtest::RunResult list = bmtest::run(bmtest::tool_path("pdfimages"), {"-list", pdf_});
  EXPECT_EQ(jobtest::count(list.out, "\n"), 3) << list.out;
}

TEST_F(FormOutput, TextReadsBackAsWritten) {
  BM_REQUIRE_TOOL("pdftotext");
  install("0");
  // "ff", "fi", "fl" and "ffi" are ligatures in most fonts; they must stay letters.
  std::string form = formtest::vformat(item("t", "20", "20", 10, 170, "F1", "-", "[$data.text]") +
                                       item("t", "40", "20", 10, 170, "-", "-", "[$data.text]"));
  bmtest::RunResult r = home_.run(
      jobtest::job(formtest::form_job(kFields, {{{"text", "Kristoffer offers a fine official waffle"}}}, form)));
  ASSERT_EQ(r.exit_code, 0) << r.err << home_.log();
  std::string text = formtest::pdf_text(pdf_, home_.home() + "/out.txt");
  EXPECT_EQ(jobtest::count(text, "Kristoffer offers a fine official waffle"), 2) << text;

  // The fonts travel with the document, only the glyphs it uses: the whole file stays far
  // below the size of one font file (DejaVu Sans alone is about 740 KB).
  BM_REQUIRE_TOOL("pdffonts");
  bmtest::RunResult fonts = bmtest::run(bmtest::tool_path("pdffonts"), {pdf_});
  ASSERT_EQ(fonts.exit_code, 0) << fonts.err;
  std::istringstream rows(fonts.out);
  std::string row;
  int embedded = 0, listed = 0;
  for (int n = 0; std::getline(rows, row); ++n) {
    if (n < 2 || row.empty()) continue;  // the heading and its rule
    ++listed;
    // Columns: name, type (may hold blanks), encoding, emb, sub, uni, object id.
    if (row.find(" yes ") != std::string::npos && row.find(" yes ") < row.rfind(" yes ")) ++embedded;
  }
  EXPECT_GT(listed, 0) << fonts.out;
  EXPECT_EQ(embedded, listed) << fonts.out;
  EXPECT_LT(bmtest::read_file(pdf_).size(), 100u * 1024u);
}

// The same format codes in a code template (to the label printer's file) and in a form (to
// the PDF printer) give the same texts.
TEST(FormRounding, CodeTemplatesAndFormsRoundAlike) {
  BM_REQUIRE_TOOL("pdftotext");
  jobtest::JobHome home;
  struct Case {
    const char* value;
    const char* n2;  // N8.2, its blanks left out
    const char* n0;  // N.0
    const char* d2;  // D2
    const char* f2;  // F14.2
  } cases[] = {
      {"0.125", "0.13", "0", "0.13", "0.13"},
      {"2.5", "2.50", "3", "2.50", "2.50"},
      {"-2.5", "-2.50", "-3", "-2.50", "-2.50"},
      {"1.005", "1.01", "1", "1.01", "1.01"},
      {"2.675", "2.68", "3", "2.68", "2.68"},
      {"0.5", "0.50", "1", "0.50", "0.50"},
      // Right-aligned in eight, a longer number keeps its last eight characters.
      {"1234567.125", "34567.13", "1234567", "1234567.13", "1,234,567.13"},
  };
  const std::string codes[] = {"N8.2", "N.0", "D2", "F14.2"};
  std::string tpl = "[$article]", label = "[$data.article]";
  for (const std::string& c : codes) {
    tpl += " " + c + "=[$article:" + c + "]";
    label += " " + c + "=[$data.article:" + c + "]";
  }
  std::vector<jobtest::Row> data;
  for (const Case& c : cases) data.push_back({{"vuser", "anna"}, {"article", c.value}});
  std::string body = jobtest::vtable("", jobtest::kItemFields, data) +
                     "<codetemplate name=\"lbl\" language=\"zpl\" count=\"1\">\r\n<vformcode name=\"lbl\" "
                     "formtype=\"T\" labeltype=\"\">" +
                     tpl + "\r\n</vformcode>\r\n</codetemplate>\r\n" +
                     formtest::form_job({{"vuser", 20}, {"article", 30}}, data,
                                        formtest::vformat(item("t", "20", "10", 8, 190, "-", "-", label)));
  bmtest::RunResult r = home.start(jobtest::job(body));
  ASSERT_EQ(r.exit_code, 0) << r.err << home.log();
  std::string code = home.file("labels.zpl");
  std::vector<std::string> pages = formtest::pdf_pages(home.data("printed.pdf"), home.home() + "/out.txt");
  ASSERT_EQ(pages.size(), std::size(cases)) << home.log();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.value);
    std::string n2 = c.n2;
    if (n2.size() < 8) n2.insert(0, 8 - n2.size(), ' ');
    std::string want = std::string(c.value) + " N8.2=" + n2 + " N.0=" + c.n0 + " D2=" + c.d2 + " F14.2=" + c.f2;
    EXPECT_NE(code.find(want + "\r\n"), std::string::npos) << code;
    // pdftotext lays blanks out as it measures them: the form's line, blanks squeezed.
    std::string squeezed = want;
    for (size_t at; (at = squeezed.find("  ")) != std::string::npos;) squeezed.erase(at, 1);
    std::string page = pages[i];
    for (size_t at; (at = page.find("  ")) != std::string::npos;) page.erase(at, 1);
    EXPECT_NE(page.find(squeezed), std::string::npos) << pages[i];
  }
}

}  // namespace
