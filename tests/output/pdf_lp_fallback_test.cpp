// PDF jobs without the PDF component and without a registered viewer: "lp" prints them, and
// every outcome has its log line and a result the job reader does not take for "no component".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "output/pdf_print.h"
#include "platform/pdfprint.h"
#include "tests/platform/registry_env.h"
#include "tests/support/test_support.h"

using namespace output;

namespace {
const char kPdf[] = "%PDF-1.4\n%%EOF\n";

class PdfLpFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    vpdf_library_set_state(2);  // no print server answered at the start
    ASSERT_EQ(vprn_addprinter("QUEUE", 1, "", 0, 0, "Office", "", "ipp://x"), 0);
    ASSERT_EQ(vprn_addprinter("DEFAULT", 0, "", kPrDefaultPrinter, 0, "Whatever", "", ""), 0);
    ASSERT_EQ(vprn_addpaper("A4", "F", "QUEUE", "", 0), 0);
    bmtest::write_file(ctx / "in.pdf", kPdf);
    const char* p = std::getenv("PATH");
    path_ = p ? p : "";
    setenv("PATH", bin.path().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    vpdf_library_set_state(0);
  }
  void stand_in(const std::string& script) {
    bmtest::write_file(bin / "lp", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (bin / "args") + "\"\n" + script);
    chmod((bin / "lp").c_str(), 0755);
  }
  bmtest::ScopedContext ctx;
  bmtest::PrivateXdg xdg;  // no viewer registered
  bmtest::TempDir bin;
  std::string path_;
};

TEST_F(PdfLpFallback, LpPrintsOrTheLogSaysWhyNot) {
  std::string file = ctx / "in.pdf";
  struct Case {
    const char* what;
    const char* script;  // null: no lp at all
    const char* printer;
    int copies;
    int result;
    std::string args;
    std::string line;
  } cases[] = {
      {"queue", "exit 0", "QUEUE", 2, int(platform::PdfPrintResult::kPdfPrinted),
       "-d\nOffice\n-n\n2\n-o\nfit-to-page\n-t\nin.pdf\n--\n" + file + "\n",
       "No PDF component: printed through lp on QUEUE (queue Office): " + file},
      {"default printer", "exit 0", "DEFAULT", 1, int(platform::PdfPrintResult::kPdfPrinted),
       "-n\n1\n-o\nfit-to-page\n-t\nin.pdf\n--\n" + file + "\n",
       "No PDF component: printed through lp on DEFAULT: " + file},
      {"refused", "echo 'lp: Unable to connect to server' >&2; exit 1", "QUEUE", 1,
       int(platform::PdfPrintResult::kPdfRefused), "",
       "Can't print PDF on QUEUE (queue Office) through lp: lp: Unable to connect to server"},
      {"no lp", nullptr, "QUEUE", 1, int(platform::PdfPrintResult::kPdfNoProgram), "",
       "Can't print PDF on QUEUE (queue Office): no print server answers and there is no lp: " + file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((bin / "lp").c_str());
    std::remove((bin / "args").c_str());
    if (c.script) stand_in(c.script);
    int h = vpdf_create(0, file, c.copies, c.printer, "A4");
    ASSERT_GT(h, 0);
    int rc = vpdf_print(h);
    EXPECT_EQ(rc, c.result);
    EXPECT_NE(rc, kPdfNoComponent);  // the job reader would fall back to a shell verb that does nothing
    vpdf_destroy(h);
    if (!c.args.empty()) {
      EXPECT_EQ(bmtest::read_file(bin / "args"), c.args);
    }
    std::string log = bmtest::read_file(ctx / "plog.txt");
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
  EXPECT_FALSE(bmtest::file_exists(ctx / vpdf_lock_name()));
}

}  // namespace
