// PDF printing through the "lp" command: stand-ins that take, refuse or hang, none at all, and
// the real lp against a private print server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/pdfprint.h"
#include "tests/support/cupsd.h"
#include "tests/support/test_support.h"

namespace {
const char kPdf[] = "%PDF-1.4\n%%EOF\n";

// PATH holds only a folder with the given lp stand-in (none when script is empty).
class LpPath {
 public:
  explicit LpPath(const std::string& script) {
    const char* p = std::getenv("PATH");
    saved_ = p ? p : "";
    if (!script.empty()) {
      bmtest::write_file(dir_ / "lp", "#!/bin/sh\n" + script);
      chmod((dir_ / "lp").c_str(), 0755);
    }
    // With PATH cut down to this folder, an lp installed on the machine cannot be found. The
    // scripts can therefore use only what the shell has built in, such as printf and echo, or full
    // paths such as /bin/sleep.
    setenv("PATH", dir_.path().c_str(), 1);
  }
  // PATH is restored before dir_ is destroyed, since the destructor body runs ahead of the
  // members' destructors.
  ~LpPath() { setenv("PATH", saved_.c_str(), 1); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  bmtest::TempDir dir_;
  std::string saved_;
};

TEST(PdfPrintLp, StandInsTakeRefuseHangOrAreMissing) {
  bmtest::TempDir tmp;
  bmtest::write_file(tmp / "in.pdf", kPdf);
  struct Case {
    const char* what;
    std::string script;  // the stand-in lp (empty: none)
    std::string printer;
    int copies;
    platform::PdfPrintResult result;
    std::string message;
  } cases[] = {
      {"taken", "echo request id is Q-7 >&2; exit 0", "Office", 2, platform::PdfPrintResult::kPdfPrinted,
       "request id is Q-7"},
      {"refused", "echo 'lp: The printer or class does not exist.' >&2; exit 1", "Gone", 1,
       platform::PdfPrintResult::kPdfRefused, "lp: The printer or class does not exist."},
      {"silent failure", "exit 2", "", 1, platform::PdfPrintResult::kPdfRefused, "lp ended with status 2"},
      {"hangs", "exec /bin/sleep 30", "", 1, platform::PdfPrintResult::kPdfRefused, "lp did not finish within 0 s"},
      {"missing", "", "Office", 1, platform::PdfPrintResult::kPdfNoProgram, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty script must stay empty here, or the printf line would create an lp for the missing
    // case.
    LpPath path(c.script.empty() ? "" : "printf '%s\\n' \"$@\" > \"" + std::string(tmp / "args") + "\"\n" + c.script);
    // The old text must be replaced in every case, with an empty message when there is no lp.
    std::string message = "old";
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::pdf_print_lp(tmp / "in.pdf", c.printer, c.copies, true, &message, 300), c.result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(message, c.message);
  }
}

TEST(PdfPrintLp, ArgumentsNameThePrinterCopiesFitAndTheFileAfterTheOptions) {
  bmtest::TempDir tmp;
  std::string file = tmp / "-odd name.pdf";  // a name that looks like an option stays the file
  bmtest::write_file(file, kPdf);
  struct Case {
    std::string printer;
    int copies;
    bool fit;
    std::string args;
  } cases[] = {
      {"Office", 3, true, "-d\nOffice\n-n\n3\n-o\nfit-to-page\n-t\n-odd name.pdf\n--\n" + file + "\n"},
      {"", 0, false, "-n\n1\n-t\n-odd name.pdf\n--\n" + file + "\n"},  // the spooler's default, one copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    LpPath path("printf '%s\\n' \"$@\" > \"" + std::string(tmp / "args") + "\"\n");
    std::string message;
    EXPECT_EQ(platform::pdf_print_lp(file, c.printer, c.copies, c.fit, &message),
              platform::PdfPrintResult::kPdfPrinted);
    EXPECT_EQ(bmtest::read_file(tmp / "args"), c.args);
  }
}

TEST(PdfPrintLp, RealLpReachesThePrivateServer) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  BM_REQUIRE_TOOL("lp");
  bmtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  ASSERT_FALSE(cupsd.add_raw_queue("LpQ").empty());
  bmtest::TempDir tmp;
  bmtest::write_file(tmp / "in.pdf", kPdf);
  std::string message;
  EXPECT_EQ(platform::pdf_print_lp(tmp / "in.pdf", "LpQ", 1, false, &message), platform::PdfPrintResult::kPdfPrinted)
      << message;
  // The job is printed after lp has returned, so the output is awaited. The length leaves out the
  // closing zero byte of kPdf, and a raw queue passes the bytes on unchanged, hence the exact
  // comparison.
  EXPECT_EQ(cupsd.wait_for_output("LpQ", sizeof kPdf - 1), kPdf);
  EXPECT_EQ(platform::pdf_print_lp(tmp / "in.pdf", "NoSuchQ", 1, false, &message),
            platform::PdfPrintResult::kPdfRefused);
  EXPECT_FALSE(message.empty());
}

}  // namespace
