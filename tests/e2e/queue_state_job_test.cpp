// Jobs to a stopped queue of a private print server: the program log names the printer and
// why, and the job waits in the queue until the queue starts again.
#include <gtest/gtest.h>

#include "platform/spool.h"
#include "tests/e2e/docs_support.h"
#include "tests/support/cupsd.h"

namespace {
const std::string kPdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
const std::string kZpl = "^XA^FO40,40^A0N,50,50^FDHeld^FS^XZ";

// An element that begins with the XML declaration counts as a complete job document and is written
// to the file unchanged. A bare element must go through job_document first, and its case also gets
// a workstation row.
bool pdf_case(const std::string& element) { return element.rfind("<?xml", 0) == 0; }

std::string job_document(const std::string& element) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<liveprint>\n<printjob>\n" + element +
         "\n</printjob>\n</liveprint>\n";
}

TEST(QueueStateJob, StoppedQueueIsLoggedAndHoldsTheJob) {
  for (const char* tool : {"cupsd", "lpadmin", "cupsdisable", "cupsenable"}) BM_REQUIRE_TOOL(tool);
  bmtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  struct Case {
    const char* what;
    const char* printer;
    const char* passthru;
    std::string element;
    // The exact bytes the queue must deliver once it runs: the payload alone, without the XML that
    // carried it.
    std::string output;
  } cases[] = {
      {"label code", "ZEBRA", "1",
       "<codeoutput name=\"c\" user=\"u1\" language=\"zpl\"><code>" + kZpl + "</code></codeoutput>", kZpl},
      {"PDF", "LASER", "0", docs::job("pdf", "name=\"a.pdf\" user=\"u1\"", kPdf), kPdf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both rounds use the same queue name, so each sets the queue up and then stops it. The reason
    // given to cupsdisable must match the log line expected below word for word.
    ASSERT_FALSE(cupsd.add_raw_queue("HeldQ").empty());
    ASSERT_EQ(
        bmtest::run(bmtest::tool_path("cupsdisable"), {"-r", "Out of labels", "HeldQ"}, cupsd.options()).exit_code, 0);
    bmtest::FreshHome home;
    docs::Row printer = {{"NAME", c.printer},      {"TYPE", "1"},   {"PRTYPE", "1"},
                         {"PASSTHRU", c.passthru}, {"FILTER", "0"}, {"DEVICE", "HeldQ"}};
    docs::install(home, printer);
    // Label code asks for a thermal label medium.
    if (!pdf_case(c.element))
      docs::table(home, "wkst", {{{"ID", "W1"}, {"OT1", "T"}, {"PR1", c.printer}, {"PP1", "A4"}}});
    std::string path = home.home() + "/job.brindlemarch";
    bool pdf = pdf_case(c.element);
    bmtest::write_file(path, pdf ? c.element : job_document(c.element));
    bmtest::RunResult r = bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\" -wid=\"W1\""},
                                      cupsd.options(home.options()));
    // A job held by a stopped queue still counts as a success for the caller; only the log tells
    // of the delay.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string log = bmtest::file_exists(home.data("plog.txt")) ? bmtest::read_file(home.data("plog.txt")) : "";
    EXPECT_NE(log.find(std::string("Printer ") + c.printer +
                       " (queue HeldQ) is stopped: paused \"Out of labels\"; the job waits in the queue"),
              std::string::npos)
        << log;
    // Queued, not printed, until the queue is started.
    platform::spool_set_server(cupsd.server());
    // Must be checked before cupsenable, which lets the job leave the queue.
    EXPECT_EQ(platform::spool_pending_jobs("HeldQ"), 1);
    ASSERT_EQ(bmtest::run(bmtest::tool_path("cupsenable"), {"HeldQ"}, cupsd.options()).exit_code, 0);
    // Waits for as many bytes as the payload has, then compares them all, so a changed or cut job
    // fails.
    EXPECT_EQ(cupsd.wait_for_output("HeldQ", c.output.size()), c.output);
    // The next round prints to the same file. Without emptying it, the 34 bytes of label code from
    // the first round would still be there when the PDF is awaited.
    bmtest::write_file(cupsd.dir() + "/out/HeldQ.prn", "");
  }
}

}  // namespace
