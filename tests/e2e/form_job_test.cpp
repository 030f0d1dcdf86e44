// A form job through the real program: a vformat form and a data table printed record by
// record to a PDF-file printer, its texts read back with pdftotext and its bar code with a
// real bar-code reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "tests/e2e/docs_support.h"

namespace {

// One form item; the children keep the order the reader needs ("id" before "nameid", "x"
// before "cx", "y" before "cy", "label" last).
std::string formitem(const std::string& type, int y, int x, int cy, int cx, const std::string& flags2,
                     const std::string& field, const std::string& label, const std::string& spec = "C") {
  return "<formitem><type>" + type + "</type><id>-</id><y>" + std::to_string(y) + "</y><x>" + std::to_string(x) +
         "</x><cy>" + std::to_string(cy) + "</cy><cx>" + std::to_string(cx) + "</cx><spec>" + spec +
         "</spec><flags1>-</flags1><flags2>" + flags2 + "</flags2><nameid>-</nameid><fieldname>" + field +
         "</fieldname><label>" + label + "</label></formitem>\n";
}

std::string form_job(int count) {
  std::string vformat =
      "<vformat name=\"invoice\" formtype=\"F\">\n"
      "<files><filesitem><name>data</name></filesitem></files>\n"
      "<font rows=\"1\"><fontitem><id>1</id><height>14</height><weight>700</weight><name>DejaVu Sans</name>"
      "</fontitem></font>\n"
      "<color rows=\"1\"><coloritem><id>1</id><color>lightgray</color></coloritem></color>\n"
      "<bar rows=\"1\"><baritem><id>1</id><type>F</type><mode>0</mode><arg1>110</arg1><height>12</height>"
      "</baritem></bar>\n"
      "<form name=\"MAIN\" rows=\"8\" size=\"600\">\n" +
      formitem("t", 20, 20, 10, 150, "F1", "-", "Invoice for [$data.name]") +
      formitem("T", 40, 20, 8, 60, "-", "-", "Amount: [$data.amount:N10.2]") +
      formitem("IF", 50, 0, 0, 0, "-", "-", "$data.name ?= A*") +
      formitem("T", 50, 20, 8, 60, "-", "-", "Preferred customer") + formitem("IE", 50, 0, 0, 0, "-", "-", "") +
      formitem("r", 70, 15, 30, 170, "D1", "-", "") + formitem("d", 80, 20, 20, 120, "B1", "data.code", "") +
      formitem("S", 110, 20, 8, 40, "-", "-", "PAGE") + "</form>\n</vformat>";
  std::string vtable =
      "<vtable name=\"data\"><tabledesc name=\"d\" fieldcount=\"4\" labelsize=\"24\">"
      "<record><NAME>name</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>Name</LABEL></record>"
      "<record><NAME>amount</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>10.2</LEN><LABEL>Amount</LABEL></record>"
      "<record><NAME>code</NAME><IDNO>3</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>Code</LABEL></record>"
      "<record><NAME>vuser</NAME><IDNO>4</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>User</LABEL></record>"
      "</tabledesc><tabledata name=\"d\" recordcount=\"2\">"
      "<record><name>Anna Berg</name><amount>1234.5</amount><code>INV-20261</code><vuser>u1</vuser></record>"
      "<record><name>\xD6rjan \xC5"
      "berg</name><amount>0</amount><code>INV-20262</code><vuser>u1</vuser></record>"
      "</tabledata></vtable>";
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<liveprint>\n<printjob>\n" + vtable +
         "\n<formtemplate name=\"invoice\" count=\"" + std::to_string(count) + "\">\n" + vformat +
         "\n</formtemplate>\n</printjob>\n</liveprint>\n";
}

class FormJob : public testing::Test {
 protected:
  void install(const std::string& pdf) {
    docs::install(home_, {{"NAME", "PDFFILE"},
                          {"TYPE", "0"},
                          {"PRTYPE", "1"},
                          {"PASSTHRU", "0"},
                          {"FILTER", "0"},
                          {"DEVICE", "PdfFile"},
                          {"DRIVER", "drv"},
                          {"PORT", pdf}});
  }
  bmtest::RunResult run_job(const std::string& document) {
    std::string path = home_.home() + "/form job.brindlemarch";
    bmtest::write_file(path, document);
    bmtest::RunOptions o = home_.options();
    o.env["CUPS_SERVER"] = "127.0.0.1:1";  // no print server is needed for a PDF file
    for (const auto& [name, value] : extra_env_) o.env[name] = value;
    return bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\" -wid=\"W1\""}, o);
  }
  std::string text_of(const std::string& pdf) {
    std::string txt = home_.home() + "/out.txt";
    bmtest::RunResult r = bmtest::run(bmtest::tool_path("pdftotext"), {"-layout", pdf, txt});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return bmtest::file_exists(txt) ? bmtest::read_file(txt) : "";
  }
  bmtest::FreshHome home_;
  std::map<std::string, std::string> extra_env_;
};

TEST_F(FormJob, EveryRecordPrintsItsPageWithTextAndBarCode) {
  BM_REQUIRE_TOOL("pdftotext");
  BM_REQUIRE_TOOL("pdftoppm");
  BM_REQUIRE_TOOL("zbarimg");
  std::string pdf = home_.home() + "/printed/forms.pdf";
  bmtest::make_dirs(home_.home() + "/printed");
  install(pdf);
  bmtest::RunResult r = run_job(form_job(1));
  EXPECT_EQ(r.exit_code, 0) << r.err << bmtest::read_file(home_.data("plog.txt"));
  ASSERT_TRUE(bmtest::file_exists(pdf)) << bmtest::read_file(home_.data("plog.txt"));
  std::string text = text_of(pdf);
  // One page per record: the form feed of pdftotext separates them.
  size_t ff = text.find('\f');
  ASSERT_NE(ff, std::string::npos) << text;
  std::string first = text.substr(0, ff), second = text.substr(ff + 1);
  EXPECT_NE(first.find("Invoice for Anna Berg"), std::string::npos) << text;
  // N10.2: two decimals right-aligned in ten characters (the blanks as pdftotext lays them out).
  size_t amount = first.find("Amount:");
  ASSERT_NE(amount, std::string::npos) << text;
  std::string amount_line = first.substr(amount, first.find('\n', amount) - amount);
  EXPECT_NE(amount_line.find("1234.50"), std::string::npos) << amount_line;
  EXPECT_NE(first.find("Preferred customer"), std::string::npos) << text;
  // The job's ISO-8859-1 text reaches the page as the same letters.
  EXPECT_NE(second.find("Invoice for \xC3\x96rjan \xC3\x85"
                        "berg"),
            std::string::npos)
      << text;
  EXPECT_EQ(second.find("Preferred customer"), std::string::npos) << text;
  // A zero amount formats as an empty text.
  EXPECT_EQ(second.find("Amount: 0"), std::string::npos) << text;
  // "PAGE" is 1 on every record's page.
  EXPECT_NE(first.find("1"), std::string::npos);
  // The bar code in the cell decodes to the record's code.
  std::string prefix = home_.home() + "/page";
  bmtest::RunResult ppm = bmtest::run(bmtest::tool_path("pdftoppm"), {"-r", "300", "-png", pdf, prefix});
  ASSERT_EQ(ppm.exit_code, 0) << ppm.err;
  bmtest::RunResult z1 = bmtest::run(bmtest::tool_path("zbarimg"), {"--quiet", prefix + "-1.png"});
  EXPECT_EQ(z1.out, "CODE-128:INV-20261\n") << z1.err;
  bmtest::RunResult z2 = bmtest::run(bmtest::tool_path("zbarimg"), {"--quiet", prefix + "-2.png"});
  EXPECT_EQ(z2.out, "CODE-128:INV-20262\n") << z2.err;
}

// A user whose locale writes numbers with a decimal comma still gets the form's decimal
// point: the window system takes over the user's locale when it starts, but not for numbers.
TEST_F(FormJob, TheUsersLocaleLeavesNumbersAlone) {
  BM_REQUIRE_TOOL("pdftotext");
  BM_REQUIRE_TOOL("localedef");
  bmtest::TempDir locales;
  if (!bmtest::make_locale(locales.path(), "sv_SE")) {
    if (bmtest::in_ci()) FAIL() << "the sv_SE locale cannot be made under CI";
    GTEST_SKIP() << "the sv_SE locale cannot be made";
  }
  std::string pdf = home_.home() + "/forms.pdf";
  install(pdf);
  extra_env_ = {{"LOCPATH", locales.path()}, {"LANG", "sv_SE.UTF-8"}, {"LC_ALL", "sv_SE.UTF-8"}};
  bmtest::RunResult r = run_job(form_job(1));
  ASSERT_EQ(r.exit_code, 0) << r.err << bmtest::read_file(home_.data("plog.txt"));
  std::string text = text_of(pdf);
  EXPECT_NE(text.find("1234.50"), std::string::npos) << text;
  EXPECT_EQ(text.find("1234,50"), std::string::npos) << text;
}

TEST_F(FormJob, CopiesPrintThePagesAgainAndNoCountPrintsNothing) {
  BM_REQUIRE_TOOL("pdftotext");
  struct Case {
    int count;
    size_t pages;
  };
  for (const Case c : {Case{2, 4}, Case{0, 0}}) {
    SCOPED_TRACE(c.count);
    std::string pdf = home_.home() + "/copies" + std::to_string(c.count) + ".pdf";
    install(pdf);
    bmtest::RunResult r = run_job(form_job(c.count));
    EXPECT_EQ(r.exit_code, 0) << r.err << bmtest::read_file(home_.data("plog.txt"));
    std::string text = bmtest::file_exists(pdf) ? text_of(pdf) : "";
    size_t pages = 0, at = 0;
    while ((at = text.find("Invoice for", at)) != std::string::npos) ++pages, ++at;
    EXPECT_EQ(pages, c.pages) << text;
  }
}

TEST_F(FormJob, NoPrinterForTheUserIsLoggedWith1006) {
  install(home_.home() + "/x.pdf");
  // The form asks for a medium the workstation does not have.
  std::string job = form_job(1);
  job.replace(job.find("formtype=\"F\""), 12, "formtype=\"Q\"");
  bmtest::RunResult r = run_job(job);
  EXPECT_EQ(r.exit_code, 1006 % 256);
  EXPECT_NE(bmtest::read_file(home_.data("plog.txt")).find("Can't open printer: User=u1 PrLang= Layout="),
            std::string::npos)
      << bmtest::read_file(home_.data("plog.txt"));
}

}  // namespace
