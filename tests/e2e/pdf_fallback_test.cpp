// A PDF job that no print server answers for and no viewer is registered for: lp prints it,
// or the program log says why it was not printed and the job ends with its code.
#include <gtest/gtest.h>

#include "tests/e2e/docs_support.h"

namespace {
const std::string kPdf = "%PDF-1.4\n%%EOF\n";

TEST(PdfFallback, LpPrintsItOrTheLogSaysWhy) {
  struct Case {
    const char* what;
    const char* lp;  // the stand-in lp's script, null for none
    const char* line;
    int exit_code;
  } cases[] = {
      {"lp takes it", "exit 0", "No PDF component: printed through lp on LASER (queue Office Queue): ", 0},
      {"lp refuses", "echo 'lp: Unable to connect to server' >&2; exit 1",
       "Can't print PDF on LASER (queue Office Queue) through lp: lp: Unable to connect to server", 1006 % 256},
      {"no lp", nullptr, "Can't print PDF on LASER (queue Office Queue): no print server answers and there is no lp: ",
       1006 % 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bmtest::FreshHome home;
    docs::install(home, {{"NAME", "LASER"},
                         {"TYPE", "0"},
                         {"PRTYPE", "1"},
                         {"PASSTHRU", "0"},
                         {"FILTER", "0"},
                         {"DEVICE", "Office Queue"}});
    std::string bin = home.home() + "/bin";
    bmtest::make_dirs(bin);
    std::string calls = home.home() + "/lp-args";
    if (c.lp) {
      bmtest::write_file(bin + "/lp", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + calls + "'\n" + c.lp + "\n");
      chmod((bin + "/lp").c_str(), 0755);
    }
    std::string path = home.home() + "/job.brindlemarch";
    bmtest::write_file(path, docs::job("pdf", "name=\"a.pdf\" user=\"u1\"", kPdf));
    bmtest::RunOptions o = home.options();
    o.env["CUPS_SERVER"] = "127.0.0.1:1";  // no print server answers
    o.env["PATH"] = bin;                   // only the stand-in, or nothing
    bmtest::RunResult r =
        bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\" -wid=\"W1\""}, o);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    std::string log = bmtest::file_exists(home.data("plog.txt")) ? bmtest::read_file(home.data("plog.txt")) : "";
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    if (c.lp && std::string(c.lp) == "exit 0") {
      std::string args = bmtest::read_file(calls);
      EXPECT_EQ(args.rfind("-d\nOffice Queue\n-n\n1\n-o\nfit-to-page\n-t\n", 0), 0u) << args;
    }
  }
}

}  // namespace
