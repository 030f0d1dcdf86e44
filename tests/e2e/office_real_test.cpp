// Office jobs with the real packaged office, headless, in a fresh home each (so each test
// has an office profile of its own, which the office sets up with a restart): a Python
// script plays the user over UNO, and the runs end when the office quits.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "tests/e2e/docs_support.h"

namespace {
const std::string kPython = "/usr/bin/python3";  // the system's Python, which has the office's bridge

bool python_uno() { return bmtest::file_exists(kPython) && bmtest::run(kPython, {"-c", "import uno"}).exit_code == 0; }

#define REQUIRE_OFFICE()                                                                             \
  do {                                                                                               \
    BM_REQUIRE_TOOL("soffice");                                                                      \
    if (!python_uno()) {                                                                             \
      if (bmtest::in_ci()) FAIL() << "the office's Python bridge (python3-uno) is missing under CI"; \
      GTEST_SKIP() << "the office's Python bridge (python3-uno) is missing";                         \
    }                                                                                                \
  } while (0)

// The office application processes whose HOME is the given one: ours alone, found by their
// environment, so that a test ends only what it started.
std::set<int> office_processes(const std::string& home) {
  std::set<int> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  std::string mark = std::string("HOME=") + home + '\0';
  while (dirent* e = readdir(proc)) {
    int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::string dir = std::string("/proc/") + e->d_name;
    std::string comm = bmtest::file_exists(dir + "/comm") ? bmtest::read_file(dir + "/comm") : "";
    if (comm != "soffice.bin\n" && comm != "oosplash\n") continue;
    std::string env = '\0' + bmtest::read_file(dir + "/environ");
    if (env.find('\0' + mark) != std::string::npos) pids.insert(pid);
  }
  closedir(proc);
  return pids;
}

class RealOffice : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_OFFICE();
    docs::install(home_, {{"NAME", "LASER"},
                          {"TYPE", "0"},
                          {"PRTYPE", "1"},
                          {"PASSTHRU", "0"},
                          {"FILTER", "0"},
                          {"DEVICE", "Laser 1"},
                          {"DRIVER", "d"},
                          {"PORT", "lpt one"}});
    // The packaged office, headless (it has no windows to show), reachable for the playing
    // user over this home's pipe once it has a document.
    bmtest::make_dirs(home_.home() + "/bin");
    bmtest::write_file(wrapper_,
                       "#!/bin/sh\ncase \" $* \" in *\" -o \"*) exec soffice --headless '--accept=pipe,name=" + pipe_ +
                           ";urp;' \"$@\" ;; esac\nexec soffice \"$@\"\n");
    chmod(wrapper_.c_str(), 0755);
    watching_ = true;
    // Every application process of this home, to tell the office's restart.
    watcher_ = std::thread([this] {
      while (watching_) {
        for (int pid : office_processes(home_.home()))
          if (bmtest::read_file("/proc/" + std::to_string(pid) + "/comm") == "soffice.bin\n") seen_.insert(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the pace of the sampling
      }
    });
  }
  void TearDown() override {
    application_processes();
    // An office left over by a failed test, and the pipe an office that crashed left.
    for (int pid : office_processes(home_.home())) kill(pid, SIGKILL);
    std::filesystem::remove("/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe_);
  }
  // How many application processes of this home there were.
  size_t application_processes() {
    watching_ = false;
    if (watcher_.joinable()) watcher_.join();
    return seen_.size();
  }

  bmtest::RunOptions options() const {
    bmtest::RunOptions o = home_.options();
    o.env["BM_SOFFICE"] = wrapper_;
    o.env["LANG"] = "C.UTF-8";
    o.timeout_ms = 150000;
    return o;
  }
  // The user's steps (see uno_user.py) on a document.
  void user(const std::string& document, const std::vector<std::string>& steps) {
    std::vector<std::string> args = {std::string(BM_TEST_DATA) + "/office/uno_user.py", pipe_, document};
    args.insert(args.end(), steps.begin(), steps.end());
    bmtest::RunOptions o = options();
    o.timeout_ms = 120000;
    bmtest::RunResult r = bmtest::run(kPython, args, o);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  // The job document through the real brindlemarch, which starts the real broffactivity;
  // the run ends when they and the office have ended.
  std::future<bmtest::RunResult> start_job(const std::string& attributes, const std::string& payload) {
    std::string path = home_.home() + "/job.brindlemarch";
    bmtest::write_file(path, docs::job("generic", attributes, payload));
    return std::async(std::launch::async, [this, path] {
      return bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\""}, options());
    });
  }
  std::future<bmtest::RunResult> start_broffactivity(const std::vector<std::string>& args) {
    return std::async(std::launch::async,
                      [this, args] { return bmtest::run(bmtest::program_path("broffactivity"), args, options()); });
  }

  bmtest::FreshHome home_;
  std::string pipe_ = "bmtest" + home_.home().substr(home_.home().rfind('-') + 1);
  std::string wrapper_ = home_.home() + "/bin/soffice";
  std::string tmp_ = home_.data("_tmp"), export_ = home_.data("export");
  std::atomic<bool> watching_{false};
  std::thread watcher_;
  std::set<int> seen_;
};

TEST_F(RealOffice, AnEditedDocumentReachesTheExportWholeAlsoSavedAsODF) {
  const std::string name = "Offert \xc3\xa5\xc3\xa4\xc3\xb6";  // "Offert åäö" on disk
  std::future<bmtest::RunResult> run =
      start_job("name=\"Offert \xe5\xe4\xf6.docx\" target=\"broffact\" command=\"edit\" returnuri=\"https://erp/up\"",
                bmtest::read_file(std::string(BM_TEST_DATA) + "/office/brev.docx"));
  std::string doc = tmp_ + "/" + name + ".docx", exported = export_ + "/" + name + ".docx";
  // Saved in its own format, then, as a user answering the format question with the
  // office's own format, under the same base name as ODF.
  user(doc, {"opened", "type=Hej fr\xc3\xa5n kunden", "save", "exported=" + exported, "save-odf",
             "exported=" + export_ + "/" + name + ".odt", "close", "quit"});
  auto quit = std::chrono::steady_clock::now();
  bmtest::RunResult r = run.get();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::seconds(15));  // ended with the office
  EXPECT_TRUE(bmtest::file_exists(exported) && bmtest::read_file(exported) == bmtest::read_file(doc));
  EXPECT_EQ(bmtest::read_file(export_ + "/" + name + ".docx_metadata"), "https://erp/up\n");
  EXPECT_EQ(bmtest::read_file(export_ + "/" + name + ".odt_metadata"), "https://erp/up\n");
  user(doc, {"check=" + exported + ",Hej fr\xc3\xa5n kunden",
             "check=" + export_ + "/" + name + ".odt,Hej fr\xc3\xa5n kunden"});
  // The fresh profile made the office restart once: a second application process.
  EXPECT_GE(application_processes(), 2u);
}

TEST_F(RealOffice, ANewDocumentIsCreatedOpenedAndExported) {
  const std::string name = "F\xc3\xb6ljesedel \xe2\x82\xac.docx";  // "Följesedel €.docx"
  std::future<bmtest::RunResult> run = start_job(
      "name=\"F\xf6ljesedel \x80.docx\" target=\"broffact\" command=\"new\" returnuri=\"https://erp/up\"", "");
  std::string doc = tmp_ + "/" + name, exported = export_ + "/" + name;
  user(doc, {"opened", "type=Antal \xc3\xa5\xc3\xa4\xc3\xb6", "save", "exported=" + exported, "close", "quit"});
  bmtest::RunResult r = run.get();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(bmtest::file_exists(exported) && bmtest::read_file(exported) == bmtest::read_file(doc));
  user(doc, {"check=" + exported + ",Antal \xc3\xa5\xc3\xa4\xc3\xb6"});
}

// The packaged office without a user interface writes workbooks, but ends with an error
// when it is to show one: the office's lock file stays behind, and the run still ends.
TEST_F(RealOffice, ANewWorkbookIsCreatedAndTheRunEndsWithTheOffice) {
  const std::string name = "Lager \xc3\xa5\xc3\xa4\xc3\xb6.xlsx";
  std::future<bmtest::RunResult> run = start_job(
      "name=\"Lager \xe5\xe4\xf6.xlsx\" target=\"broffact\" command=\"new\" returnuri=\"https://erp/up\"", "");
  std::string doc = tmp_ + "/" + name, exported = export_ + "/" + name;
  // Where the office does show it, the user saves and quits as above.
  user(doc, {"opened-or-gone", "type=Antal", "save", "exported=" + exported, "close", "quit"});
  bmtest::RunResult r = run.get();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  user(doc, {"check=" + doc + ",xl/workbook.xml"});
  if (bmtest::file_exists(exported)) {
    EXPECT_TRUE(bmtest::read_file(exported) == bmtest::read_file(doc));
  }
}

TEST_F(RealOffice, AnOfficeThatRunsAlreadyIsWatchedThroughTheLockFile) {
  const std::string name = "Offert \xc3\xa5\xc3\xa4\xc3\xb6.docx";
  bmtest::make_dirs(tmp_);
  bmtest::make_dirs(export_);
  std::string doc = tmp_ + "/" + name, exported = export_ + "/" + name;
  bmtest::write_file(doc, bmtest::read_file(std::string(BM_TEST_DATA) + "/office/brev.docx"));
  user(doc, {"start"});
  std::set<int> running = office_processes(home_.home());
  ASSERT_FALSE(running.empty());
  std::future<bmtest::RunResult> run =
      start_broffactivity({"-type=wd", "-mode=edit", "-src=" + tmp_, "-file=" + name, "-dst=" + export_});
  // The start hands the document to the running office; the user opens it there.
  user(doc, {"open", "type=Sparat i det k\xc3\xb6rande", "save", "exported=" + exported, "close"});
  bmtest::RunResult r = run.get();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(bmtest::file_exists(exported) && bmtest::read_file(exported) == bmtest::read_file(doc));
  // BrOffActivity ended with the document closed; the office runs on for the user.
  EXPECT_EQ(office_processes(home_.home()), running);
  user(doc, {"quit"});
}
}  // namespace
