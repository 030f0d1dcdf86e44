// PDF jobs through the real program: a PDF-file printer without a print server, a queue of a
// private print server, the shell verb when no server answers, and the print lock.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <filesystem>

#include "tests/e2e/docs_support.h"
#include "tests/support/cupsd.h"

namespace {
const std::string kPdf =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
    "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

docs::Row printer(const std::string& name, int prtype, const std::string& device, const std::string& port) {
  return {{"NAME", name},    {"TYPE", "0"},   {"PRTYPE", std::to_string(prtype)},
          {"PASSTHRU", "0"}, {"FILTER", "0"}, {"DEVICE", device},
          {"DRIVER", "drv"}, {"PORT", port}};
}

bmtest::RunResult run_job(const bmtest::FreshHome& home, const std::string& document, bmtest::RunOptions options,
                          std::vector<std::string> extra = {}) {
  std::string path = home.home() + "/job one.brindlemarch";
  bmtest::write_file(path, document);
  std::vector<std::string> args = extra;
  args.push_back("-a-file=\"" + path + "\" -wid=\"W1\"");
  return bmtest::run(bmtest::program_path("brindlemarch"), args, options);
}

std::string pdf_files(const std::string& folder) {
  std::string names;
  if (!bmtest::file_exists(folder)) return names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names += e.path().filename().string() + " ";
  return names;
}
}  // namespace

TEST(DocsPdf, FilePrinterReceivesThePdfWithoutPrintServer) {
  bmtest::FreshHome home;
  std::string out = home.home() + "/printed/out file.pdf";
  bmtest::make_dirs(home.home() + "/printed");
  docs::install(home, printer("PDFFILE", 1, "PdfFile", out));
  bmtest::RunOptions o = home.options();
  o.env["CUPS_SERVER"] = "127.0.0.1:1";  // no print server answers
  bmtest::RunResult r = run_job(home, docs::job("pdf", "name=\"invoice.pdf\" user=\"u1\" count=\"2\"", kPdf), o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(bmtest::read_file(out), kPdf) << bmtest::read_file(home.data("plog.txt"));
}

TEST(DocsPdf, FilePrinterNamedByLogicalPathWritesIntoTheDataDirectory) {
  // The demo's printer names its file as "DAT:printed.pdf", as the print device accepts it.
  bmtest::FreshHome home;
  docs::install(home, printer("PDFFILE", 1, "PdfFile", "DAT:printed.pdf"));
  bmtest::RunOptions o = home.options();
  o.env["CUPS_SERVER"] = "127.0.0.1:1";
  bmtest::RunResult r = run_job(home, docs::job("pdf", "name=\"invoice.pdf\" user=\"u1\"", kPdf), o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(bmtest::read_file(home.data("printed.pdf")), kPdf) << bmtest::read_file(home.data("plog.txt"));
}

TEST(DocsPdf, QueueOfPrivateServerReceivesThePdf) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  bmtest::PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  ASSERT_FALSE(cupsd.add_raw_queue("DocsQ", true).empty()) << cupsd.error_log();
  struct Case {
    int prtype;
    std::string device;
  } cases[] = {
      {1, "DocsQ"},     // the printer's own queue
      {0, "Whatever"},  // the default printer: the server's default queue, whatever the setting says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prtype);
    bmtest::FreshHome home;
    docs::install(home, printer("LASER", c.prtype, c.device, ""));
    bmtest::RunResult r =
        run_job(home, docs::job("pdf", "name=\"a.pdf\" user=\"u1\"", kPdf), cupsd.options(home.options()));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(cupsd.wait_for_output("DocsQ", kPdf.size()), kPdf) << bmtest::read_file(home.data("plog.txt"));
    bmtest::write_file(cupsd.dir() + "/out/DocsQ.prn", "");
  }
}

TEST(DocsPdf, NoPrintServerFallsBackToTheViewersVerb) {
  bmtest::FreshHome home;
  docs::install(home, printer("LASER", 1, "Office Queue", "ipp://printer/q"));
  // The PDF type's open command is a recording stand-in; the default command "printtoXX"
  // is registered by no type, so the open command's print-to form runs.
  std::string rec = home.home() + "/viewer";
  std::string calls = home.home() + "/calls.txt";
  docs::recorder(rec, calls);
  std::string reg = home.home() + "/.config/brindlemarch/registry";
  bmtest::write_file(reg, bmtest::read_file(reg) + "HKEY_CLASSES_ROOT\\\\.pdf\t\tTest.PDF\n" +
                              "HKEY_CLASSES_ROOT\\\\Test.PDF\\\\shell\\\\open\\\\command\t\t\"" + rec + "\" \"%1\"\n");
  bmtest::RunOptions o = home.options();
  o.env["CUPS_SERVER"] = "127.0.0.1:1";
  bmtest::RunResult r = run_job(home, docs::job("pdf", "name=\"a.pdf\" user=\"u1\" count=\"2\"", kPdf), o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string text = docs::wait_lines(calls, 2);
  // Two copies, each: "/t", the stored file, device, driver, port.
  std::string stored = pdf_files(home.data("_tmp"));
  ASSERT_EQ(stored.rfind("p_", 0), 0u) << stored;
  std::string file = home.data("_tmp/") + stored.substr(0, stored.size() - 1);
  std::string line = "[/t][" + file + "][Office Queue][drv][ipp://printer/q]\n";
  EXPECT_EQ(text, line + line);
}

TEST(DocsPdf, HeldLockWaitsThenAsksRetryThenCancel) {
  bmtest::FreshHome home;
  std::string out = home.home() + "/out.pdf";
  docs::install(home, printer("PDFFILE", 1, "PdfFile", out));
  // Another process holds the lock of this computer.
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  std::string lock = home.data(std::string("_pidB") + host);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
    flock(fd, LOCK_EX);
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    sleep(30);  // holds the lock until the test ends it
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  bmtest::RunOptions o = home.options();
  o.env["BM_MSGBOX_ANSWERS"] = "retry,cancel";
  auto start = std::chrono::steady_clock::now();
  bmtest::RunResult r =
      run_job(home, docs::job("pdf", "name=\"a.pdf\" user=\"u1\"", kPdf), o, {"-wpdfretry", "2", "-wpdfsleep", "300"});
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(r.exit_code, 0) << r.err;  // the PDF result sets no job result code
  EXPECT_GE(ms, 600);                  // two waits of 300 ms before the first box
  std::string log = bmtest::read_file(home.data("plog.txt"));
  std::string box = std::string("message box [Print error] An queue error occured while printing. (Ref. file _pidB") +
                    host + "). Please try again. -> ";
  EXPECT_NE(log.find(box + "retry"), std::string::npos) << log;
  EXPECT_NE(log.find(box + "cancel"), std::string::npos) << log;
  EXPECT_FALSE(bmtest::file_exists(out));
}
