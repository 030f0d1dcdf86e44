// Label jobs run by the real program: literal code, templates record by record, binary
// sections, the workstation change of a record, and the result codes that end a job.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/job_support.h"

namespace {

using jobtest::JobHome;

TEST(JobLabel, CodeReachesTheLabelPrinterFile) {
  struct Case {
    const char* label;
    std::string body;
    const char* reference_demo;      // expected labels.zpl ("" : no file)
    const char* reference_shipping;  // expected shipping.zpl ("" : no file)
  };
  const Case cases[] = {
      {"literal code with copies",
       "<codeoutput name=\"c\" user=\"anna\" language=\"zpl\" count=\"3\">\r\n<code name=\"c\" formtype=\"T\">"
       "^XA^FO40,40^A0N,50,50^FDCopy test^FS^XZ\r\n</code>\r\n</codeoutput>\r\n",
       "literal_copies.zpl", ""},
      {"code to an explicit printer",
       "<codeoutput name=\"c\" printer=\"ZEBRA2\" language=\"zpl\"><code>^XA^FDto shipping^FS^XZ</code>"
       "</codeoutput>\r\n",
       "", "explicit_printer.zpl"},
      {"binary sections",
       "<codeoutput name=\"c\" user=\"anna\" language=\"zpl\"><code>^XA~DG[binarydata name=logo]AP8Q[/binarydata]"
       "^FS^XZ</code><code>[binarydata x]QUJD[/binarydata]^XZ</code></codeoutput>\r\n",
       "binary.zpl", ""},
      {"template over three records",
       jobtest::vtable("", jobtest::kItemFields,
                       {{{"vuser", "anna"}, {"article", "Nut"}, {"qty", "5"}},
                        {{"vuser", "anna"}, {"article", "Washer"}, {"qty", "12"}},
                        {{"vuser", "anna"}, {"article", "Screw &amp; Bolt"}, {"qty", "7"}}}) +
           jobtest::label_template(),
       "template3.zpl", ""},
      {"a record at another workstation reopens the device",
       jobtest::vtable("data", jobtest::kItemFields,
                       {{{"vuser", "anna"}, {"article", "First"}, {"qty", "1"}},
                        {{"vuser", "bo"}, {"article", "Second"}, {"qty", "2"}},
                        {{"vuser", "anna"}, {"article", "Third"}, {"qty", "3"}}}) +
           jobtest::label_template(),
       "reopen_demo.zpl", "reopen_shipping.zpl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    JobHome home;
    bmtest::RunResult r = home.start(jobtest::job(c.body));
    EXPECT_EQ(r.exit_code, 0) << r.err << home.log();
    EXPECT_EQ(home.file("labels.zpl"), *c.reference_demo ? jobtest::expected(c.reference_demo) : "<missing>");
    EXPECT_EQ(home.file("shipping.zpl"), *c.reference_shipping ? jobtest::expected(c.reference_shipping) : "<missing>");
  }
}

// A label job loads neither the window system nor the spooler, network, archive or
// cipher libraries: they are modules that only the jobs needing them load. The dynamic
// loader's own record of the files it opened shows it.
TEST(JobLabel, ALabelJobLoadsNoBackendModule) {
  JobHome home;
  std::string path = home.home() + "/label.brindlemarch";
  bmtest::write_file(path, jobtest::job("<codeoutput name=\"c\" user=\"anna\" language=\"zpl\">"
                                        "<code>^XA^FDlean^FS^XZ</code></codeoutput>\r\n"));
  bmtest::RunOptions options = home.options();
  options.env["LD_DEBUG"] = "files";
  options.env["LD_DEBUG_OUTPUT"] = home.home() + "/ld";
  bmtest::RunResult r =
      bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\" -wid=\"DEMO\""}, options);
  ASSERT_EQ(r.exit_code, 0) << r.err << home.log();
  EXPECT_NE(home.file("labels.zpl").find("^FDlean^FS"), std::string::npos);
  std::string opened;
  for (auto& e : std::filesystem::directory_iterator(home.home()))
    if (e.path().filename().string().rfind("ld.", 0) == 0) opened += bmtest::read_file(e.path().string());
  ASSERT_NE(opened.find("libstdc++"), std::string::npos) << "the loader kept no record";
  for (const char* library : {"brindlemarch-", "libQt6", "libcups", "libcurl", "libzip", "libcrypto"})
    EXPECT_EQ(opened.find(library), std::string::npos) << library;
}

TEST(JobLabel, TemplateEdgeCases) {
  JobHome home;
  // Without count the device opens for each record but prints nothing; a table named
  // otherwise than "data" stays open and is not exported; code outside printjob is ignored.
  std::string body = jobtest::vtable("", jobtest::kItemFields, {{{"vuser", "anna"}, {"article", "A"}}}) +
                     jobtest::label_template("") + "</printjob>\r\n<code>^XA outside ^XZ</code>\r\n<printjob>\r\n";
  bmtest::RunResult r = home.start(jobtest::job(body));
  EXPECT_EQ(r.exit_code, 0) << home.log();
  EXPECT_EQ(home.file("labels.zpl"), "");  // opened (and so created), nothing written

  // A template whose records' user cannot be resolved: 1006 and its log line.
  JobHome other;
  bmtest::write_file(other.data("users.tab.xml"),
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<tabledata name=\"users\" recordcount=\"0\">"
                     "\r\n</tabledata>");
  r = other.start(jobtest::job(jobtest::vtable("", jobtest::kItemFields, {{{"vuser", "nobody"}, {"article", "A"}}}) +
                               jobtest::label_template("count=\"1\" layout=\"L1\"")));
  EXPECT_EQ(r.exit_code, 1006 % 256);
  EXPECT_NE(other.log().find("Can't find user: nobody"), std::string::npos) << other.log();
  EXPECT_NE(other.log().find("Can't open printer: User=nobody PrLang=zpl Layout=L1"), std::string::npos);
}

TEST(JobLabel, EveryCopyConvertsTextAndNoBinaryBytes) {
  JobHome home;
  // ZEBRA converts from the Windows code page to the PC code page (filter type 2).
  std::string printers = home.file("printer.tab.xml");
  const std::string plain = "<FILTER>0</FILTER>\r\n<FILTERTYPE>0</FILTERTYPE>";
  size_t p = printers.find(plain);
  ASSERT_NE(p, std::string::npos);
  printers.replace(p, plain.size(), "<FILTER>1</FILTER>\r\n<FILTERTYPE>2</FILTERTYPE>");
  bmtest::write_file(home.data("printer.tab.xml"), printers);
  bmtest::RunResult r = home.start(jobtest::job(
      "<codeoutput user=\"anna\" language=\"zpl\" count=\"2\"><code>^XA^FD\xE5[binarydata b]5Q==[/binarydata]^XZ"
      "</code></codeoutput>"));
  EXPECT_EQ(r.exit_code, 0) << home.log();
  EXPECT_EQ(home.file("labels.zpl"), "^XA^FD\x86\xE5^XZ^XA^FD\x86\xE5^XZ") << home.log();
}

TEST(JobLabel, EachRecordMergesInItsOwnLanguage) {
  JobHome home;
  std::string body = jobtest::vtable("", {{"vuser", 20}, {"vlang", 2}, {"qty", 5}},
                                     {{{"vuser", "anna"}, {"vlang", "sv"}, {"qty", "5"}},
                                      {{"vuser", "anna"}, {"vlang", "en"}, {"qty", "6"}}}) +
                     "<codetemplate name=\"l\" language=\"zpl\" count=\"1\"><vformcode name=\"l\" formtype=\"T\">"
                     "[VLANG=sv['qty','Antal']]^XA^FD['Quantity':qty] $qty^FS^XZ\r\n</vformcode></codetemplate>";
  bmtest::RunResult r = home.start(jobtest::job(body));
  EXPECT_EQ(r.exit_code, 0) << home.log();
  EXPECT_EQ(home.file("labels.zpl"), "^XA^FDAntal 5^FS^XZ\r\n^XA^FDQuantity 6^FS^XZ\r\n");
}

TEST(JobLabel, LocalTemplateFile) {
  JobHome home;
  // The template lies in the data directory; its header tag names the output and its type.
  bmtest::write_file(home.data("local.vfc"),
                     "<vformcode name=\"loc\" formtype=\"T\" labeltype=\"\">^XA^FD$article &amp; co^FS^XZ\r\n"
                     "</vformcode>\r\nignored after the end");
  bmtest::RunResult r = home.start(jobtest::job(
      jobtest::vtable("", jobtest::kItemFields, {{{"vuser", "anna"}, {"article", "Nut"}}}) +
      "<codetemplate name=\"local.vfc\" location=\"client\" language=\"zpl\" count=\"2\"></codetemplate>\r\n"));
  EXPECT_EQ(r.exit_code, 0) << home.log();
  EXPECT_EQ(home.file("labels.zpl"), "^XA^FDNut & co^FS^XZ\r\n^XA^FDNut & co^FS^XZ\r\n");
}

TEST(JobLabel, ResultCodesAndTheirLogLines) {
  struct Case {
    const char* label;
    std::string text;  // the whole document
    int code;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"version gate",
       jobtest::job("<codeoutput user=\"anna\" language=\"zpl\"><code name=\"big\" progver=\"2.10\">"
                    "^XA^XZ</code></codeoutput>"),
       1004,
       {"The output format big", "requires software version 2.10", "Current version is 2.09",
        "Please update the software "}},
      {"syntax error", "<liveprint><printjob><code name=\"x\"", 1009, {"SYNTAX ERROR\n\r14 >> <code name=\"x\""}},
      {"table that cannot be built",
       jobtest::job("<vtable><tabledesc name=\"d\" fieldcount=\"1\" labelsize=\"2\"><oops/></tabledesc></vtable>"),
       1007,
       {"Could not create xmltable"}},
      {"too much data",
       jobtest::job("<pdf name=\"a.pdf\" user=\"anna\" length=\"99999\">JVBERi0x</pdf>"),
       1005,
       {"TOO MUCH DATA"}},
      {"table content that ends early", "<liveprint><printjob><vtable><tabledesc name=\"d\"", 1010, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    JobHome home;
    bmtest::RunResult r = home.start(c.text);
    EXPECT_EQ(r.exit_code, c.code % 256) << home.log();
    for (const std::string& line : c.log) EXPECT_NE(home.log().find(line), std::string::npos) << line << home.log();
    EXPECT_EQ(home.file("labels.zpl"), "<missing>");
    if (c.code == 1007) {
      // the text of the table goes to the dump file in the current folder
      EXPECT_NE(bmtest::read_file(home.home() + "/dump.txt").find("<vtable><tabledesc"), std::string::npos);
    }
  }
}

TEST(JobLabel, MissingJobFile) {
  JobHome home;
  bmtest::RunResult r = home.start_file(home.home() + "/no such job.brindlemarch");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(JobLabel, DemoJobsRun) {
  JobHome home;
  for (const char* name : {"label", "articles", "invoice"}) {
    SCOPED_TRACE(name);
    bmtest::RunResult r = home.start_file(std::string(BM_SOURCE_DIR) + "/demo/jobs/" + name + ".brindlemarch");
    EXPECT_EQ(r.exit_code, 0) << home.log();
  }
  std::string labels = home.file("labels.zpl");
  EXPECT_EQ(jobtest::count(labels, "^XA"), 2 + 10);
  EXPECT_EQ(home.file("_save/invoice.pdf"), bmtest::read_file(std::string(BM_SOURCE_DIR) + "/demo/jobs/invoice.pdf"));
}

// The demo's form job draws one page per record on the demo's PDF-file printer, with the
// conditional line only where the quantity is above ten.
TEST(JobLabel, DemoFormJobDrawsEveryRecord) {
  BM_REQUIRE_TOOL("pdftotext");
  JobHome home;
  bmtest::RunResult r = home.start_file(std::string(BM_SOURCE_DIR) + "/demo/jobs/deliverynote.brindlemarch");
  ASSERT_EQ(r.exit_code, 0) << r.err << home.log();
  std::string txt = home.home() + "/printed.txt";
  ASSERT_EQ(bmtest::run(bmtest::tool_path("pdftotext"), {"-layout", home.data("printed.pdf"), txt}).exit_code, 0);
  std::string text = bmtest::read_file(txt);
  EXPECT_EQ(jobtest::count(text, "Delivery note for"), 3) << text;
  EXPECT_EQ(jobtest::count(text, "\f"), 3) << "one page per record";
  EXPECT_EQ(jobtest::count(text, "Bulk delivery"), 1) << text;
  EXPECT_NE(text.find("Quantity: 12"), std::string::npos) << text;
}

}  // namespace
