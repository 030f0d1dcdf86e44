// The data import through the real brindlemarch in a fresh home: the upload reaches a server
// on 127.0.0.1 (directly or through a proxy), a job document in the answer is printed, and
// failed imports end with "vImport: <code>" and exit status 1001 % 256.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/http_server.h"
#include "tests/support/installation.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const char* const kJobHead = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";
// The same text is put in the server's answer and searched for in the printer output, so finding
// it there shows that the fetched job was printed.
const std::string kLabel = "^XA^FO40,40^A0N,50,50^FDFetched from the server^FS^XZ";

// The label code is sent ready-made in a codeoutput element, so it needs no template and no data
// table to print.
std::string job_answer() {
  return std::string(kJobHead) +
         "\n<liveprint>\n<printjob>\n<codeoutput name=\"fetched\" user=\"anna\" language=\"zpl\" count=\"1\">\n"
         "<code name=\"fetched\" formtype=\"T\">" +
         kLabel + "</code>\n</codeoutput>\n</printjob>\n</liveprint>\n";
}

// The demo installation with a default server connection and, when asked, a proxy.
void install(const bmtest::FreshHome& home, const std::string& site, const std::string& proxy = "") {
  bmtest::install_demo_tables(home.data_dir());
  fs::copy_file(std::string(BM_TEST_DATA) + "/net/tovsetup.t", home.data("tovsetup.t"),
                fs::copy_options::overwrite_existing);
  bmtest::write_file(home.data("tovsetup.tab.xml"),
                     std::string(kJobHead) + "\n<tabledata name=\"tovsetup\" recordcount=\"1\">\n<record>\n<URLSITE>" +
                         site +
                         "</URLSITE>\n<URLPATH>/Brindlemarch.ashx</URLPATH>\n<IMPID>UPLOAD</IMPID>\n"
                         "<COMPANYID>DEMO</COMPANYID>\n<LOGIN>desk</LOGIN>\n<PASSWORD>hemligt</PASSWORD>\n"
                         "</record>\n</tabledata>\n");
  if (!proxy.empty())
    bmtest::write_file(home.data("tovprop.tab.xml"),
                       std::string(kJobHead) + "\n<tabledata name=\"tovprop\" recordcount=\"1\">\n<record>\n" +
                           "<PROXYUSE>1</PROXYUSE>\n<PROXYURL>" + proxy + "</PROXYURL>\n</record>\n</tabledata>\n");
}

// Removing the proxy variables leaves the installation's tables as the source of a proxy, which
// the proxy test depends on. The tests search the error output for "window shown", the report that
// a window was opened.
bmtest::RunResult import(const bmtest::FreshHome& home, const std::string& data_file) {
  bmtest::RunOptions o = home.options();
  for (const char* v :
       {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
    o.unset.push_back(v);
  o.env["BM_TEST_EVENTS"] = "1";
  return bmtest::run(bmtest::program_path("brindlemarch"),
                     {"-a-datafile=\"" + data_file + "\" -user=\"anna\" -replyfile=\"r.txt\" -flags=\"0\""}, o);
}

// The folder may not exist when a run ended early, and a directory_iterator on a missing folder
// throws, hence the check first.
std::vector<std::string> temp_files(const bmtest::FreshHome& home) {
  std::vector<std::string> names;
  if (fs::exists(home.data("_tmp")))
    for (const auto& e : fs::directory_iterator(home.data("_tmp"))) names.push_back(e.path().filename());
  return names;
}

TEST(ImportUpload, AnswersAndFailuresEndTheRunWithTheirCodes) {
  struct Case {
    const char* name;
    bmtest::HttpReply reply;
    bool refused;
    int exit_status;
    const char* logged;  // a line the log must hold, or ""
    bool printed;
  };
  const Case cases[] = {
      {"job document", {200, job_answer(), {}}, false, 0, "", true},
      {"nothing to do", {200, "<No information available>", {}}, false, 0, "", false},
      {"server error", {200, "<error text=\"unknown company\">", {}}, false, 1001 % 256, "vImport: 2", false},
      {"status 500", {500, "oops", {}}, false, 1001 % 256, "vImport: 500", false},
      {"answer of no known kind", {200, "<html></html>", {}}, false, 1001 % 256, "vImport: 99", false},
      {"connection refused", {}, true, 1001 % 256, "vImport: 94", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::FreshHome home;
    bmtest::HttpServer server;
    server.set_default(c.reply);
    install(home, c.refused ? "http://127.0.0.1:" + std::to_string(bmtest::unused_port()) : server.site());
    std::string data = home.home() + "/orders 7.csv";
    bmtest::write_file(data, "id;qty\n7;2\n");

    bmtest::RunResult r = import(home, data);
    EXPECT_EQ(r.exit_code, c.exit_status) << r.err;
    EXPECT_EQ(r.err.find("window shown"), std::string::npos) << "an import never opens the setup window";
    std::string log = bmtest::read_file(home.data("plog.txt"));
    if (*c.logged) {
      EXPECT_NE(log.find(std::string("<") + c.logged + ">"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("hemligt"), std::string::npos) << "passwords never go to the log";
    EXPECT_EQ(bmtest::file_exists(home.data("labels.zpl")), c.printed);
    if (c.printed) {
      EXPECT_NE(bmtest::read_file(home.data("labels.zpl")).find(kLabel), std::string::npos);
    }
    // The copy of the data file is always gone; a fetched job is deleted after reading.
    for (const std::string& f : temp_files(home)) {
      EXPECT_NE(f.rfind("d_", 0), 0u) << f;
      if (c.printed) {
        EXPECT_NE(f.rfind("t_", 0), 0u) << f;
      }
    }
    if (!c.refused) {
      ASSERT_EQ(server.request_count(), 1u);
      const bmtest::HttpRecord req = server.requests()[0];
      EXPECT_EQ(req.target, "/Brindlemarch.ashx");
      EXPECT_EQ(req.body.rfind("company=DEMO&login=desk&password=hemligt&email=&parameters=&integration=3&test="
                               "&datasource=UPLOAD&datafilename=orders%207%2ecsv&data=",
                               0),
                0u)
          << req.body;
    }
  }
}

// The two servers answer differently: the origin has nothing to do, while the proxy returns a job.
// The printed label thus shows whose answer was used.
TEST(ImportUpload, ProxyOfTheInstallationCarriesTheUpload) {
  bmtest::FreshHome home;
  bmtest::HttpServer origin, proxy;
  origin.set_default({200, "<No information available>", {}});
  proxy.set_default({200, job_answer(), {}});
  install(home, origin.site(), "127.0.0.1:" + std::to_string(proxy.port()));
  std::string data = home.home() + "/d.txt";
  bmtest::write_file(data, "x");
  bmtest::RunResult r = import(home, data);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(origin.request_count(), 0u);
  ASSERT_EQ(proxy.request_count(), 1u);
  // A client talking to an HTTP proxy sends the whole address as the target, not just the path, so
  // the proxy knows where to forward it.
  EXPECT_EQ(proxy.requests()[0].target, origin.site() + "/Brindlemarch.ashx");
  EXPECT_NE(bmtest::read_file(home.data("labels.zpl")).find(kLabel), std::string::npos);
}

// The file is checked before any connection is made: the log holds code -1 and the server, though
// running, gets no request. The exit status is the same as for a failure on the server's side.
TEST(ImportUpload, MissingDataFileFailsTheImport) {
  bmtest::FreshHome home;
  bmtest::HttpServer server;
  install(home, server.site());
  bmtest::RunResult r = import(home, home.home() + "/no such file.csv");
  EXPECT_EQ(r.exit_code, 1001 % 256) << r.err;
  EXPECT_NE(bmtest::read_file(home.data("plog.txt")).find("<vImport: -1>"), std::string::npos);
  EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
