// An office export job through the real brindlemarch, which starts the real broffactivity
// from its own folder; a stand-in office program on PATH plays the user who saves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/e2e/docs_support.h"

namespace {
void stand_in_office(const std::string& bin) {
  bmtest::make_dirs(bin);
  for (const char* name : {"soffice", "soffice.bin"}) {
    std::string to = bin + "/" + name;
    bmtest::write_file(to, bmtest::read_file(std::string(BM_TEST_DATA) + "/office/" + name));
    chmod(to.c_str(), 0755);
  }
}

TEST(OfficeJob, TheSavedDocumentReachesTheExportFolder) {
  bmtest::FreshHome home;
  docs::install(home, {{"NAME", "LASER"},
                       {"TYPE", "0"},
                       {"PRTYPE", "1"},
                       {"PASSTHRU", "0"},
                       {"FILTER", "0"},
                       {"DEVICE", "Laser 1"},
                       {"DRIVER", "d"},
                       {"PORT", "lpt one"}});
  std::string bin = home.home() + "/office", state = home.home() + "/state";
  stand_in_office(bin);
  bmtest::make_dirs(state);
  std::string doc = home.data("_tmp/Q3 report.docx"), exported = home.data("export/Q3 report.docx");
  bmtest::write_file(state + "/user.sh", "sleep 0.2; printf 'edited by the user' > '" + doc + "'");
  std::string job = home.home() + "/job.brindlemarch";
  bmtest::write_file(job, docs::job("generic",
                                    "name=\"Q3 report.docx\" target=\"broffact\" command=\"edit\" "
                                    "returnuri=\"https://erp.example/up\"",
                                    "office bytes"));
  bmtest::RunOptions o = home.options();
  o.env["PATH"] = bin + ":/usr/bin:/bin";
  o.env["STANDIN_STATE"] = state;
  o.env.erase("BM_SOFFICE");  // found on PATH
  o.unset.push_back("BM_SOFFICE");
  // The run ends when the started programs, which share its output, have ended too.
  bmtest::RunResult r = bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + job + "\""}, o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(docs::wait_lines(state + "/calls.txt", 1), "[--norestore][-o][" + doc + "]\n");
  std::string copy;
  bmtest::wait_until(
      [&] {
        copy = bmtest::file_exists(exported) ? bmtest::read_file(exported) : "";
        return !copy.empty();
      },
      5000, 20);
  EXPECT_EQ(copy, "edited by the user");
  EXPECT_EQ(bmtest::read_file(home.data("export/Q3 report.docx_metadata")), "https://erp.example/up\n");
}
}  // namespace
