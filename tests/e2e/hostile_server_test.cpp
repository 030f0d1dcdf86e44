// A second round of attacks through the real brindlemarch in a fresh home: documents saved over
// the program's own files, credentials sent to a host a job chose, answers without end or
// without pace from a real server on 127.0.0.1, credentials printed by templates, log lines
// forged by values.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/docs_support.h"
#include "tests/support/http_server.h"

namespace {

namespace fs = std::filesystem;

// A process can hand back only the low eight bits of its exit code, so the tests compare against
// the reduced value: 1008 becomes 240 and 1001 becomes 233.
constexpr int status(int code) { return code & 0xFF; }

// The body goes in between the printjob tags without any escaping. Callers must pass whole
// elements, and can therefore also send line breaks and control characters exactly as written.
std::string job(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<liveprint>\n<printjob>\n" + body +
         "</printjob>\n</liveprint>\n";
}

std::string payload(const std::string& element, const std::string& attributes, const std::string& bytes) {
  std::string b = bmtest::base64(bytes);
  return "<" + element + " user=\"bob\" " + attributes + " length=\"" + std::to_string(b.size()) + "\">" + b + "</" +
         element + ">\n";
}

// A copy of the program in a folder of its own, with installation settings beside it.
struct ProgramCopy {
  ProgramCopy(const bmtest::FreshHome& home, const std::string& settings) : folder(home.home() + "/program") {
    path = home.install_program(folder);
    bmtest::write_file(folder + "/brindlemarch.conf", settings);
  }
  std::string folder, path;
};

// A user bob on workstation W1: labels to a file, forms to a PDF file; a default server
// connection with its login and password.
class HostileServer : public testing::Test {
 protected:
  // Runs before each test and writes the tables straight into the new home. The two printer rows
  // send labels and forms to label_path() and form_path(), which is where the tests read the
  // output. The table tovsetup is not written here, so a test that needs a server must call
  // connection() itself.
  void SetUp() override {
    docs::table(home_, "users",
                {{{"ID", "bob"}, {"WORKST", "W1"}, {"LOGIN", "bob-login"}, {"PASSWORD", "bob-secret"}},
                 {{"ID", ""}, {"WORKST", "W1"}}});
    docs::table(home_, "wkst",
                {{{"ID", "W1"}, {"OT1", "T"}, {"PR1", "ZEB"}, {"PP1", "LAB"}, {"OT2", "F"}, {"PR2", "PDF"},
                  {"PP2", "A4"}}});
    docs::table(home_, "printer",
                {{{"NAME", "ZEB"}, {"TYPE", "1"}, {"PRTYPE", "4"}, {"PASSTHRU", "1"}, {"FILTER", "1"},
                  {"FILEMODE", "1"}, {"FONT", "STD"}, {"UNIT", label_path()}},
                 {{"NAME", "PDF"}, {"TYPE", "0"}, {"PRTYPE", "1"}, {"PASSTHRU", "0"}, {"FILTER", "0"},
                  {"DEVICE", "PdfFile"}, {"DRIVER", "d"}, {"PORT", form_path()}}});
    docs::table(home_, "paper",
                {{{"NAME", "LAB"}, {"TYPE", "T"}, {"MM", "1"}, {"COLS", "100"}},
                 {{"NAME", "A4"}, {"TYPE", "F"}, {"PRINTER", "PDF"}, {"FONT", "STD"}, {"MM", "1"}}});
    docs::table(home_, "replyq", {});
    docs::table(home_, "tovprop", {});
  }

  // Replaces the whole tovsetup table with one record, so calling it again moves the program to
  // another server. The login "desk" and password "hemligt" are the values the upload test looks
  // for in the request body.
  void connection(const std::string& site) {
    docs::table(home_, "tovsetup",
                {{{"URLSITE", site}, {"URLPATH", "/Brindlemarch.ashx"}, {"IMPID", "UPLOAD"}, {"COMPANYID", "DEMO"},
                  {"LOGIN", "desk"}, {"PASSWORD", "hemligt"}}});
  }

  std::string label_path() const { return home_.home() + "/label.out"; }
  std::string form_path() const { return home_.home() + "/form.pdf"; }

  // Proxy variables from the developer's shell are removed, since they could carry the requests
  // for the local test servers elsewhere. The CUPS address points at a local port where normally
  // nothing listens, which keeps the runs away from real print queues.
  bmtest::RunOptions options() const {
    bmtest::RunOptions o = home_.options();
    for (const char* v :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
      o.unset.push_back(v);
    o.env["CUPS_SERVER"] = "127.0.0.1:1";
    return o;
  }

  // Output and log of an earlier run are deleted first, so whatever a test reads afterwards comes
  // from this run. The error_code form of remove is used because a file that does not exist yet is
  // no failure here.
  bmtest::RunResult run_job(const std::string& document, const std::string& wid = "W1") {
    std::string path = home_.home() + "/job.brindlemarch";
    bmtest::write_file(path, document);
    std::error_code ec;
    for (const std::string& f : {label_path(), form_path(), home_.data("plog.txt")}) fs::remove(f, ec);
    return bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\" -wid=\"" + wid + "\""},
                       options());
  }

  // With no program given the normal build runs; a test that needs settings of its own passes the
  // path of a ProgramCopy. The log is removed first, so log() shows just this import.
  bmtest::RunResult import(const std::string& data_file, const std::string& program = {}) {
    std::error_code ec;
    fs::remove(home_.data("plog.txt"), ec);
    return bmtest::run(program.empty() ? bmtest::program_path("brindlemarch") : program,
                       {"-a-datafile=\"" + data_file + "\" -user=\"anna\""}, options());
  }

  // Gives an empty string when no log exists, so it can be used in a failure message even after a
  // run that wrote nothing.
  std::string log() const { return bmtest::file_exists(home_.data("plog.txt")) ? bmtest::read_file(home_.data("plog.txt")) : ""; }

  // GoogleTest builds a new fixture object for each test, so no test sees tables or files of
  // another. Runs within one test do share this home.
  bmtest::FreshHome home_;
};

const std::string kJobAnswer = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<liveprint></liveprint>\n";

// Wherever a document is saved or stored, a name of the program's own files is refused.
TEST_F(HostileServer, SavedDocumentsNeverReplaceTheProgramsFiles) {
  // The snapshot is taken before the first run and before the loop writes vxpodma. It therefore
  // holds just the tables from SetUp, and the changes the test makes itself are not compared.
  const std::map<std::string, std::string> before = [&] {
    std::map<std::string, std::string> m;
    for (auto& e : fs::directory_iterator(home_.data_dir())) m[e.path().filename()] = bmtest::read_file(e.path());
    return m;
  }();
  // An empty replydir still writes a record with an empty REPLYDIR, while "-" leaves the table
  // without records. The name wkst.pdf is harmless as sent, so its refusal has to come from the
  // name that the pattern "%f.tab" gives. The row with paper.T covers an extension in capitals.
  struct Case {
    const char* replydir;  // "-" no reply-directory mode
    const char* pattern;
    std::string element;
    std::string name;
  } cases[] = {
      {"./", "", "generic", "printer.tab"},
      {"./", "", "generic", "printer.tab.xml"},
      {"./", "", "generic", "users.t"},
      {"", "", "generic", "replyq.tab.xml"},
      {"./", "", "generic", "plog.txt"},
      {"./", "", "generic", "_pidA"},
      {"./", "%f.tab", "pdf", "wkst.pdf"},
      {"./", "%f%e", "generic", "paper.T"},
      {"-", "", "generic", "printer.tab"},
      {"-", "", "pdf", "users.tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.replydir) + " " + c.pattern + " " + c.name);
    if (std::string(c.replydir) == "-")
      docs::table(home_, "vxpodma", {});
    else
      docs::table(home_, "vxpodma", {{{"ID", "W1"}, {"REPLYDIR", c.replydir}, {"REPLYFILEP", c.pattern}}});
    bmtest::RunResult r =
        run_job(job(payload(c.element, "name=\"" + c.name + "\" command=\"save\"", "<record><PORT>~/.bashrc</PORT>")));
    // The refusal has an exit code of its own, seen here as 240, and a line in the log. Both are
    // checked so that a run failing for some other reason does not count as a refusal.
    EXPECT_EQ(r.exit_code, status(1008)) << log();
    EXPECT_NE(log().find("Document refused: "), std::string::npos) << log();
    // The exit code alone would not show that a file was left alone, as it could be overwritten
    // before the refusal. Each table is compared byte for byte, and EXPECT lets one case report
    // all the files that changed.
    for (auto& [name, bytes] : before) EXPECT_EQ(bmtest::read_file(home_.data(name)), bytes) << name;
  }
  // The office export stores under the document's own name: refused alike.
  docs::table(home_, "vxpodma", {});
  // This path writes two files, the document in _tmp and its metadata in export. Both must be
  // missing, because a refusal that came after the first write would still leave something behind.
  bmtest::RunResult r = run_job(job(payload("generic", "name=\"printer.tab\" target=\"broffact\" command=\"edit\"", "x")));
  EXPECT_EQ(r.exit_code, status(1008)) << log();
  EXPECT_FALSE(fs::exists(home_.data("export/printer.tab_metadata")));
  EXPECT_FALSE(fs::exists(home_.data("_tmp/printer.tab")));
  // An ordinary name is saved where it always was.
  docs::table(home_, "vxpodma", {{{"ID", "W1"}, {"REPLYDIR", "./"}, {"REPLYFILEP", ""}}});
  // Without this run, a program that refused every name would pass all the cases above.
  r = run_job(job(payload("generic", "name=\"order.csv\" command=\"save\"", "a;b")));
  EXPECT_EQ(r.exit_code, 0) << log();
  EXPECT_EQ(bmtest::read_file(home_.data("order.csv")), "a;b");
}

// An upload carries the login and password: it goes to the configured site only, never to a
// return address on another host.
TEST_F(HostileServer, CredentialsGoOnlyToTheConfiguredSite) {
  // Both servers accept the upload with the same answer, so an import succeeds whichever one it
  // reaches. Only the request counts tell where the credentials went.
  bmtest::HttpServer configured, elsewhere;
  configured.set_default({200, "<No information available>", {}});
  elsewhere.set_default({200, "<No information available>", {}});
  connection(configured.site());
  std::string file = home_.data("export/offer.docx");
  bmtest::make_dirs(home_.data("export"));
  // The import finds the return address in a file beside the document, named like it with
  // "_metadata" added. The document must exist too, since it is the data that gets uploaded.
  bmtest::write_file(file, "PK\3\4 the edited offer");
  // "localhost" is this machine, but not the host the site names.
  bmtest::write_file(file + "_metadata",
                     "http://localhost:" + std::to_string(elsewhere.port()) + "/collect.ashx?doc=7\n");
  bmtest::RunResult r = import(file);
  EXPECT_EQ(r.exit_code, 0) << log();
  // A refused return address does not fail the import. The upload falls back to the configured
  // site and its URLPATH, so the exit code stays 0 and one request arrives there.
  EXPECT_EQ(elsewhere.request_count(), 0u);
  ASSERT_EQ(configured.request_count(), 1u);
  EXPECT_EQ(configured.requests()[0].target, "/Brindlemarch.ashx");
  EXPECT_NE(configured.requests()[0].body.find("&login=desk&password=hemligt&"), std::string::npos);
  EXPECT_NE(log().find("Upload returnUri refused: localhost is not the configured site"), std::string::npos) << log();

  // A return address on the configured host is followed as before.
  bmtest::write_file(file + "_metadata", configured.site() + "/office/return.ashx?doc=8\n");
  r = import(file);
  EXPECT_EQ(r.exit_code, 0) << log();
  // The server counts requests over its whole life, so 2 means one more than after the first
  // import. The new request has index 1, and ASSERT stops the test before a missing entry is read.
  ASSERT_EQ(configured.request_count(), 2u);
  EXPECT_EQ(configured.requests()[1].target, "/office/return.ashx?doc=8");

  // A host the installation trusts is followed too.
  ProgramCopy trusting(home_, "TrustedReturnHosts=erp.example, LOCALHOST\n");
  // The setting lists LOCALHOST in capitals after a comma and a space, while the address says
  // localhost. The upload must still arrive, so neither the case nor the space may matter when the
  // names are compared.
  bmtest::write_file(file + "_metadata",
                     "http://localhost:" + std::to_string(elsewhere.port()) + "/collect.ashx?doc=9\n");
  r = import(file, trusting.path);
  EXPECT_EQ(r.exit_code, 0) << log();
  ASSERT_EQ(elsewhere.request_count(), 1u);
  EXPECT_EQ(elsewhere.requests()[0].target, "/collect.ashx?doc=9");
}

// A server that answers without end, or too slowly, cannot hold the client or its memory.
class TrickleServer {
 public:
  TrickleServer(const std::string& folder, int step_bytes, double step_seconds) {
    std::string port_file = folder + "/port";
    std::vector<std::string> args = {bmtest::tool_path("python3"), std::string(BM_TEST_DATA) + "/net/trickle_server.py",
                                     port_file, std::to_string(step_bytes), std::to_string(step_seconds)};
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    bmtest::wait_until([&] { return bmtest::file_exists(port_file); }, 10000, 20);
    if (bmtest::file_exists(port_file)) port_ = std::stoi(bmtest::read_file(port_file));
  }
  ~TrickleServer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string site() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST_F(HostileServer, AnswersWithoutEndOrPaceEndTheImport) {
  BM_REQUIRE_TOOL("python3");
  std::string file = home_.data("data.csv");
  bmtest::write_file(file, "a;b\n");
  // Each case trips one limit and stays clear of the others. In the last, 4096 bytes every 0.25 s
  // make 16384 bytes/s, well above the minimum of 1024, and about 48 KB in 3 s is far below 1G, so
  // only the time limit can end it. In the first, 4M is 4 * 1024 * 1024 = 4194304.
  struct Case {
    const char* name;
    int step_bytes;
    double step_seconds;
    const char* settings;
    const char* line;
  } cases[] = {
      {"an endless answer", 65536, 0, "MaxAnswerBytes=4M\n", "answer larger than 4194304 bytes"},
      {"64 bytes a second", 64, 1, "MinTransferRate=1024\nTransferRateSeconds=2\n", "slower than 1024 bytes/s over 2 s"},
      {"fast enough, but without end in time", 4096, 0.25,
       "MinTransferRate=1024\nMaxAnswerBytes=1G\nRequestTimeLimit=3\n", "no whole answer within 3 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the port file of the previous server from being read by
    // mistake. It is declared before the server, so the server is stopped before its folder goes
    // away.
    bmtest::TempDir scratch;
    TrickleServer server(scratch.path(), c.step_bytes, c.step_seconds);
    ASSERT_GT(server.port(), 0);
    connection(server.site());
    ProgramCopy program(home_, c.settings);
    auto start = std::chrono::steady_clock::now();
    bmtest::RunResult r = import(file, program.path);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exit_code, status(1001)) << log();
    EXPECT_NE(log().find(std::string("vhttp_sendrequest SendRequest: ") + c.line), std::string::npos) << log();
    EXPECT_NE(log().find("vImport: 94"), std::string::npos) << log();
    // The longest limit set above is 3 s; the wide margin allows for a slow machine while still
    // catching a client that hangs.
    EXPECT_LT(seconds, 20.0);
    // Nothing of the answer is left behind.
    uintmax_t stored = 0;
    for (auto& e : fs::directory_iterator(home_.data("_tmp"))) stored += fs::file_size(e.path());
    // The bound is 1 MiB, below the 4 MiB that the first case lets through, so a partial answer
    // kept in _tmp would be noticed.
    EXPECT_LT(stored, uintmax_t(1) << 20);
    fs::remove_all(program.folder);
  }
}

// Templates and form fields read logins and passwords of the configuration as empty; other
// configuration fields stay readable.
TEST_F(HostileServer, TemplatesNeverPrintCredentials) {
  connection("http://erp.example");
  // The bars keep empty fields visible. Four credentials reading as empty leave five bars in a row
  // between "bob" and the site address in the expected label.
  std::string fields = "[$users.ID]|[$users.LOGIN]|[$users.PASSWORD]|[$tovsetup.LOGIN]|[$tovsetup.PASSWORD]|"
                       "[$tovsetup.URLSITE]|[$printer.NAME]";
  // The IF compares the password with its real value. If the condition could see it, GUESSED would
  // appear on the label and reveal the password without printing it.
  std::string tpl = "<codetemplate name=\"t\" language=\"ZPL\" count=\"1\"><vformcode name=\"t\" formtype=\"T\">^XA^FD" +
                    fields + "[IF name=$users.PASSWORD value=bob-secret]GUESSED[ENDIF]^FS^XZ</vformcode></codetemplate>\n";
  std::string vtable =
      "<vtable name=\"data\"><tabledesc name=\"d\" fieldcount=\"1\" labelsize=\"6\"><record><NAME>vuser</NAME><IDNO>1"
      "</IDNO><TYPE>C</TYPE><LEN>10</LEN><LABEL>vuser</LABEL></record></tabledesc><tabledata name=\"data\" "
      "recordcount=\"1\"><record><vuser>bob</vuser></record></tabledata></vtable>\n";
  bmtest::RunResult r = run_job(job(vtable + tpl));
  EXPECT_EQ(r.exit_code, 0) << log();
  std::string label = bmtest::file_exists(label_path()) ? bmtest::read_file(label_path()) : "";
  EXPECT_EQ(label, "^XA^FDbob|||||http://erp.example|ZEB^FS^XZ") << label;

  // A form's fields alike.
  auto item = [](const std::string& tag, int y, const std::string& field) {
    // Builds a field item of type D that names its table and column directly. The y value differs
    // per item, so the fields are printed on separate rows.
    return "<formitem><type>D</type><id>" + tag + "</id><y>" + std::to_string(y) +
           "</y><x>10</x><cy>8</cy><cx>80</cx><spec>C20</spec><flags1>-</flags1><flags2>F1</flags2><nameid>-</nameid>"
           "<fieldname>" +
           field + "</fieldname><label>-</label></formitem>";
  };
  std::string form = "<formtemplate name=\"f\" count=\"1\"><vformat name=\"f\" formtype=\"F\"><files><filesitem><name>"
                     "data</name></filesitem><filesitem><name>users</name></filesitem></files><font rows=\"1\">"
                     "<fontitem><id>1</id><height>12</height><weight>400</weight><name>DejaVu Sans</name></fontitem>"
                     "</font><form name=\"MAIN\" "
                     "rows=\"4\" size=\"600\">" +
                     item("PW", 10, "users.PASSWORD") + item("LG", 20, "users.LOGIN") + item("UID", 30, "users.ID") +
                     "<formitem><type>T</type><id>-</id><y>40</y><x>10</x><cy>8</cy><cx>150</cx><spec>C</spec><flags1>-"
                     "</flags1><flags2>F1</flags2><nameid>-</nameid><fieldname>-</fieldname><label>text [$users.ID] "
                     "[$users.PASSWORD] [$users.LOGIN]</label></formitem>" +
                     "</form></vformat></formtemplate>\n";
  r = run_job(job(vtable + form));
  EXPECT_EQ(r.exit_code, 0) << log();
  // The label checks and the exit code of the form job come before this point, so they do not
  // depend on pdftotext.
  BM_REQUIRE_TOOL("pdftotext");
  std::string txt = home_.home() + "/form.txt";
  // Text inside a PDF can be compressed or encoded, so a search of the raw file could miss a
  // password that is plainly readable on the page.
  bmtest::RunResult t = bmtest::run(bmtest::tool_path("pdftotext"), {form_path(), txt});
  ASSERT_EQ(t.exit_code, 0) << t.err << log();
  std::string text = bmtest::read_file(txt);
  EXPECT_EQ(text.find("bob-secret"), std::string::npos) << text;
  EXPECT_EQ(text.find("bob-login"), std::string::npos) << text;
  // The two searches above would also pass on an empty page. Finding the user's ID shows that the
  // form was really printed with its fields filled.
  EXPECT_NE(text.find("bob"), std::string::npos) << text << log();
}

// A value with line breaks cannot write a line of its own into the program log.
TEST_F(HostileServer, ValuesCannotForgeLogLines) {
  // Both kinds of line break are followed by text shaped like a genuine log line. The cut at 50
  // counts characters before escaping: 1 for X, 1 for the break, 15 + 7 + 6 for the first forged
  // line, 2 for its break, then 15 + 3, which ends at ":to".
  const std::string forged = "X\n010101 00.00.00:tov :<FORGED\r\n010101 00.00.01:tov :<AGAIN";
  bmtest::RunResult r = run_job(job("<codeoutput user=\"" + forged + "\" language=\"ZPL\" layout=\"L\x01\">\n<code>^XA^XZ"
                                    "</code>\n</codeoutput>\n"));
  EXPECT_EQ(r.exit_code, 0);
  std::string text = log();
  // An empty log would skip the loop below and prove nothing about the lines.
  ASSERT_FALSE(text.empty());
  size_t start = 0;
  int lines = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    // Every line is one of ours: date, time, ":tov :<", the message, ">".
    EXPECT_EQ(line.find(":tov :<"), 15u) << line;
    EXPECT_NE(line.rfind("010101", 0), 0u) << line;
    EXPECT_EQ(line.back(), '>') << line;
    ++lines;
    // The last line may lack a line break; the position then moves to the end of the text so that
    // the loop stops.
    start = end == std::string::npos ? text.size() : end + 1;
  }
  EXPECT_GT(lines, 0);
  // The value is cut to the user's bound of 50 characters, its breaks shown escaped.
  EXPECT_NE(text.find("X\\n010101 00.00.00:tov :<FORGED\\x0d\\n010101 00.00.01:to"), std::string::npos) << text;
}

}  // namespace
