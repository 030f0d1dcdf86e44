// The PDF component on a private print server, on a PDF-file printer, and without a server.
#include "platform/pdfprint.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include "platform/printdialog.h"
#include "platform/spool.h"
#include "tests/support/cupsd.h"
#include "tests/support/test_support.h"

namespace {
// A well-formed PDF with an empty page list. The array also holds the closing NUL, so the
// document's length is sizeof kPdf - 1, and with no NUL inside it can be compared as a C string.
const char kPdf[] =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
    "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

// The job's attributes as the server keeps them.
std::string job_attribute(int job, const char* name) {
  // Asks for one job by the pair printer-uri and job-id. An attribute the job does not have comes
  // back as an empty string. A missing reply gives the same empty string but also records a test
  // failure, so the two cases can be told apart.
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // cupsDoRequest frees the request itself, so only the response is deleted below.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
  std::string value;
  // The attribute belongs to the response, so its text is copied into value before ippDelete. The
  // buffer holds at most 255 characters, and longer text is cut.
  if (ipp_attribute_t* a = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr) {
    char buf[256];
    ippAttributeString(a, buf, sizeof buf);
    value = buf;
  }
  if (!response) ADD_FAILURE() << cupsLastErrorString();
  ippDelete(response);
  return value;
}

// Pauses or resumes a queue, so that a job stays with the server while its attributes are read.
void set_queue_paused(const char* queue, bool paused) {
  ipp_t* request = ippNewRequest(paused ? IPP_OP_PAUSE_PRINTER : IPP_OP_RESUME_PRINTER);
  std::string uri = std::string("ipp://localhost/printers/") + queue;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // The reply's content is not needed, so it is deleted at once and the outcome is taken from
  // cupsLastError.
  ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
  // Status codes 0 to 2, up to ok-conflicting, pass as success; higher ones are reported.
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) ADD_FAILURE() << cupsLastErrorString();
}
}  // namespace

TEST(PdfPrint, PrintsThroughPrivateServerWithCopiesAndFitToPage) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  bmtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  ASSERT_FALSE(cupsd.add_raw_queue("PdfQ", true).empty()) << cupsd.error_log();
  bmtest::TempDir dir;
  bmtest::write_file(dir / "doc one.pdf", kPdf);

  EXPECT_TRUE(platform::pdf_component_start());
  EXPECT_EQ(platform::pdf_default_printer(), "PdfQ");
  set_queue_paused("PdfQ", true);
  platform::PdfPrintResult r =
      platform::pdf_print(dir / "doc one.pdf", "", "\"PRINTER=PdfQ\",\"COPIES=3\",\"STRETCH=1\"");
  // A fatal check, because the job id read next means something only after a print that succeeded.
  ASSERT_EQ(r, platform::PdfPrintResult::kPdfPrinted) << cupsd.error_log();
  int job = platform::pdf_last_job_id();
  ASSERT_GT(job, 0);
  EXPECT_EQ(job_attribute(job, "copies"), "3");
  EXPECT_EQ(job_attribute(job, "fit-to-page"), "true");
  // The job is named after the file without its folder, and the blank in the name survives.
  EXPECT_EQ(job_attribute(job, "job-name"), "doc one.pdf");
  // Without stretch no fit-to-page.
  ASSERT_EQ(platform::pdf_print(dir / "doc one.pdf", "", "\"PRINTER=PdfQ\""), platform::PdfPrintResult::kPdfPrinted);
  // Here the empty string means that the attribute is absent from the job, not that it is "false".
  EXPECT_EQ(job_attribute(platform::pdf_last_job_id(), "fit-to-page"), "");
  EXPECT_EQ(job_attribute(platform::pdf_last_job_id(), "copies"), "1");
  // The queue must run again before the output is awaited, since a stopped queue sends nothing to
  // its backend.
  set_queue_paused("PdfQ", false);
  // The file backend receives the PDF itself.
  EXPECT_EQ(cupsd.wait_for_output("PdfQ", sizeof kPdf - 1), kPdf);

  // An unknown queue is refused.
  EXPECT_EQ(platform::pdf_print(dir / "doc one.pdf", "", "\"PRINTER=NoSuchQueue\",\"STRETCH=1\""),
            platform::PdfPrintResult::kPdfRefused);
}

TEST(PdfPrint, WithoutServerTheComponentIsMissingButFilePrintersWork) {
  platform::spool_set_server("127.0.0.1:1");  // nothing listens there
  EXPECT_FALSE(platform::pdf_component_start());
  bmtest::TempDir dir;
  bmtest::write_file(dir / "in.pdf", kPdf);
  struct Case {
    std::string command;
    platform::PdfPrintResult result;
    bool written;
  } cases[] = {
      {"\"PRINTER=Pdf\",\"STRETCH=1\",\"FILE=" + dir / "out.pdf" + "\"", platform::PdfPrintResult::kPdfPrinted, true},
      {"\"PRINTER=Pdf\",\"FILE=" + dir / "no folder/out.pdf" + "\"", platform::PdfPrintResult::kPdfNoFile, false},
      {"\"STRETCH=1\"", platform::PdfPrintResult::kPdfNoPrinter, false},
      // The dialog comes first; without a display it is cancelled and nothing is printed.
      {"\"PRINTER=Pdf\",\"DIALOG=1\",\"STRETCH=1\",\"FILE=" + dir / "dialog.pdf" + "\"",
       platform::PdfPrintResult::kPdfCancelled, false},
  };
  int row = 0;
  // Each row runs without a server. The row whose folder does not exist ends in kPdfNoFile, and
  // the one without PRINTER in kPdfNoPrinter.
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    EXPECT_EQ(platform::pdf_print(dir / "in.pdf", "", c.command), c.result);
  }
  // The output equals the input byte for byte, although that row asked for STRETCH=1.
  EXPECT_EQ(bmtest::read_file(dir / "out.pdf"), kPdf);
  EXPECT_FALSE(bmtest::file_exists(dir / "dialog.pdf"));
  // A dialog that keeps the printer prints to it with the copies chosen.
  int asked = 0;
  // The answerer takes the place of the dialog and sees the values already read from the command:
  // device "Pdf" and 2 copies. Returning true accepts them, and the counter shows that it was
  // asked exactly once.
  platform::printdialog_set_answerer([&](platform::PrinterChoice* choice, bool setup_only) {
    ++asked;
    EXPECT_FALSE(setup_only);
    EXPECT_EQ(choice->device, "Pdf");
    EXPECT_EQ(choice->copies, 2);
    return true;
  });
  EXPECT_EQ(platform::pdf_print(dir / "in.pdf", "",
                                "\"PRINTER=Pdf\",\"COPIES=2\",\"DIALOG=1\",\"FILE=" + dir / "d.pdf" + "\""),
            platform::PdfPrintResult::kPdfPrinted);
  // The answerer holds a reference to the local asked, so it must be removed before this test
  // returns.
  platform::printdialog_set_answerer({});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(bmtest::read_file(dir / "d.pdf"), kPdf);
  // A missing input gives the same result as an output that cannot be created.
  EXPECT_EQ(platform::pdf_print(dir / "missing.pdf", "", "\"PRINTER=Pdf\",\"FILE=" + dir / "x.pdf" + "\""),
            platform::PdfPrintResult::kPdfNoFile);
  platform::spool_set_server("");

  // The ending is matched without regard to case. A bare file name does not count as a file port,
  // nor does a device path without that ending.
  EXPECT_TRUE(platform::pdf_is_file_port("/tmp/Out.PDF"));
  EXPECT_FALSE(platform::pdf_is_file_port("out.pdf"));
  EXPECT_FALSE(platform::pdf_is_file_port("/dev/usb/lp0"));
}
