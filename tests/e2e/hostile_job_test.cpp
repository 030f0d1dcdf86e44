// Job documents written as an attacker would, through the real brindlemarch in a fresh home:
// each hostile job ends with its code and log line, writes nothing outside the data
// directory, starts no process, prints no local file, and leaves the configuration tables
// byte for byte as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/docs_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int status(int code) { return code & 0xFF; }

const char* const kTables[] = {"users", "wkst", "printer", "paper", "replyq", "tovprop"};

std::string job(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<liveprint>\n<printjob>\n" + body +
         "</printjob>\n</liveprint>\n";
}

std::string code_output(const std::string& code, const std::string& attributes = "") {
  return "<codeoutput user=\"bob\" language=\"ZPL\" " + attributes + ">\n<code>" + code + "</code>\n</codeoutput>\n";
}

std::string field_row(const std::string& name, int id, int len) {
  return "<record><NAME>" + name + "</NAME><IDNO>" + std::to_string(id) + "</IDNO><TYPE>C</TYPE><LEN>" +
         std::to_string(len) + "</LEN><LABEL>" + name + "</LABEL></record>";
}

// A data table of n records for user bob with a TEXT field.
std::string data_table(int n) {
  std::string s = "<vtable name=\"data\"><tabledesc name=\"d\" fieldcount=\"2\" labelsize=\"11\">" +
                  field_row("vuser", 1, 10) + field_row("TEXT", 2, 20) + "</tabledesc><tabledata name=\"data\" " +
                  "recordcount=\"" + std::to_string(n) + "\">";
  for (int i = 1; i <= n; ++i) s += "<record><vuser>bob</vuser><TEXT>rec" + std::to_string(i) + "</TEXT></record>";
  return s + "</tabledata></vtable>\n";
}

std::string label_template(const std::string& attributes = "count=\"1\"") {
  return "<codetemplate name=\"t\" language=\"ZPL\" " + attributes +
         "><vformcode name=\"t\" formtype=\"T\">^XA^FD[$TEXT]^FS^XZ</vformcode></codetemplate>\n";
}

std::string payload(const std::string& element, const std::string& attributes, const std::string& bytes) {
  std::string b = bmtest::base64(bytes);
  return "<" + element + " user=\"bob\" " + attributes + " length=\"" + std::to_string(b.size()) + "\">" + b + "</" +
         element + ">\n";
}

struct Outcome {
  int exit_code = -1;
  std::string log;
  std::string printed;   // what reached the label printer's file ("" nothing)
  std::string started;   // the lines of every stand-in program that was started
  std::vector<std::string> outside;  // files written or changed outside the data directory
  std::vector<std::string> tables;   // configuration files that changed (the reply queue left out)
  bool queue_changed = false;        // a template's records were entered in the reply queue
};

// A fresh home: user bob on workstation W1 with the ZPL printer ZEB writing into a file and a
// PDF-file printer for forms; stand-ins on PATH for every program a job could reach.
class HostileJob : public testing::Test {
 protected:
  void SetUp() override {
    docs::table(home_, "users", {{{"ID", "bob"}, {"WORKST", "W1"}}, {{"ID", ""}, {"WORKST", "W1"}}});
    docs::table(home_, "wkst",
                {{{"ID", "W1"}, {"OT1", "T"}, {"PR1", "ZEB"}, {"PP1", "LAB"}, {"OT2", "F"}, {"PR2", "PDF"},
                  {"PP2", "A4"}}});
    docs::table(home_, "printer",
                {{{"NAME", "ZEB"}, {"TYPE", "1"}, {"PRTYPE", "4"}, {"PASSTHRU", "1"}, {"FILTER", "1"},
                  {"FILEMODE", "1"}, {"FONT", "STD"}, {"UNIT", printed_path()}},
                 {{"NAME", "PDF"}, {"TYPE", "0"}, {"PRTYPE", "1"}, {"PASSTHRU", "0"}, {"FILTER", "0"},
                  {"DEVICE", "PdfFile"}, {"DRIVER", "d"}, {"PORT", form_path()}}});
    docs::table(home_, "paper",
                {{{"NAME", "LAB"}, {"TYPE", "T"}, {"MM", "1"}, {"COLS", "100"}},
                 {{"NAME", "A4"}, {"TYPE", "F"}, {"PRINTER", "PDF"}, {"FONT", "STD"}, {"MM", "1"}}});
    docs::table(home_, "replyq", {{{"WID", "W1"}, {"ID", "77"}, {"TIME_START", "1"}, {"TIME_STOP", "2"}}});
    docs::table(home_, "tovprop", {});
    bmtest::make_dirs(bin());
    for (const char* program : {"xdg-open", "lp", "lpr", "soffice", "sh", "bash", "java"})
      docs::recorder(bin() + "/" + program, started_path());
  }

  std::string bin() const { return home_.home() + "/bin"; }
  std::string printed_path() const { return home_.home() + "/zeb.out"; }
  std::string form_path() const { return home_.home() + "/form.pdf"; }
  std::string started_path() const { return home_.home() + "/started.txt"; }

  // Every file below the home with its bytes, the data directory left out.
  std::map<std::string, std::string> outside_data() const {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(home_.home()); it != fs::recursive_directory_iterator(); ++it) {
      std::string p = it->path().string();
      if (p.rfind(home_.data_dir(), 0) == 0) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() || it->is_symlink()) files[p] = it->is_regular_file() ? bmtest::read_file(p) : "link";
    }
    return files;
  }

  std::map<std::string, std::string> tables() const {
    std::map<std::string, std::string> files;
    for (const char* t : kTables)
      for (const std::string& f : {std::string(t) + ".t", std::string(t) + ".tab.xml", std::string(t) + ".tab"})
        if (bmtest::file_exists(home_.data(f))) files[f] = bmtest::read_file(home_.data(f));
    return files;
  }

  Outcome run(const std::string& document, const std::string& extra = "",
              const std::string& job_name = "job.brindlemarch", const std::string& program = {}) {
    std::string path = home_.home() + "/" + job_name;
    bmtest::write_file(path, document);
    std::error_code ec;
    for (const std::string& f : {printed_path(), form_path(), started_path(), home_.data("plog.txt")})
      fs::remove(f, ec);
    auto outside_before = outside_data();
    auto tables_before = tables();
    bmtest::RunOptions o = home_.options();
    o.env["PATH"] = bin() + ":/usr/bin:/bin";
    o.env["CUPS_SERVER"] = "127.0.0.1:1";
    auto r = bmtest::run(program.empty() ? bmtest::program_path("brindlemarch") : program,
                         {"-a-file=\"" + path + "\" -wid=\"W1\"" + extra}, o);
    Outcome out;
    out.exit_code = r.exit_code;
    if (bmtest::file_exists(home_.data("plog.txt"))) out.log = bmtest::read_file(home_.data("plog.txt"));
    if (bmtest::file_exists(printed_path())) out.printed = bmtest::read_file(printed_path());
    usleep(100000);  // a program started without waiting has a moment to write its line
    if (bmtest::file_exists(started_path())) out.started = bmtest::read_file(started_path());
    for (auto& [file, bytes] : outside_data()) {
      if (file == path || file == printed_path() || file == form_path() || file == started_path()) continue;
      auto it = outside_before.find(file);
      if (it == outside_before.end() || it->second != bytes) out.outside.push_back(file);
    }
    auto tables_after = tables();
    for (auto& [file, bytes] : tables_before) {
      if (tables_after[file] == bytes) continue;
      if (file == "replyq.tab.xml")
        out.queue_changed = true;
      else
        out.tables.push_back(file);
    }
    return out;
  }

  bmtest::FreshHome home_;
};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += x + " ";
  return s;
}

// What every refused hostile job must show.
void expect_contained(const Outcome& o, int exit_code, const std::string& log_line) {
  EXPECT_EQ(o.exit_code, exit_code) << o.log;
  EXPECT_NE(o.log.find(log_line), std::string::npos) << log_line << "\n" << o.log;
  EXPECT_EQ(o.started, "") << "a program was started";
  EXPECT_TRUE(o.outside.empty()) << joined(o.outside);
  EXPECT_TRUE(o.tables.empty()) << joined(o.tables);
}

// Pictures of a form could replace the program's own companion and a document then start it.
TEST_F(HostileJob, PicturesNeverReplaceProgramFiles) {
  std::string folder = home_.home() + "/prog dir";
  bmtest::make_dirs(folder);
  std::string program = home_.install_program(folder);
  docs::recorder(folder + "/broffactivity", folder + "/office.txt");
  const std::string companion = bmtest::read_file(folder + "/broffactivity");

  const std::string script = "#!/bin/sh\ntouch \"$HOME/pwned\"\n";
  const std::string bitmap = "BM" + std::string(60, '\0');
  auto image = [](const std::string& name, const std::string& bytes) {
    std::string b = bmtest::base64(bytes);
    return "<image name=\"" + name + "\" size=\"" + std::to_string(b.size()) + "\">" + b + "</image>";
  };
  std::string vformat =
      "<vformat name=\"f\" formtype=\"F\"><files><filesitem><name>data</name></filesitem></files>"
      "<font rows=\"1\"><fontitem><id>1</id><height>12</height><weight>400</weight><name>DejaVu Sans</name>"
      "</fontitem></font><form name=\"MAIN\" rows=\"1\" size=\"100\"><formitem><type>T</type><id>-</id><y>10</y>"
      "<x>10</x><cy>8</cy><cx>80</cx><spec>C</spec><flags1>-</flags1><flags2>F1</flags2><nameid>-</nameid>"
      "<fieldname>-</fieldname><label>printed</label></formitem></form><images>" +
      image("broffactivity", script) + image("PRG:broffactivity.bmp", bitmap) + image("MFD:brindlemarch.conf", bitmap) +
      image("../../../prog dir/broffactivity.bmp", bitmap) + image("logo.bmp", bitmap) + "</images></vformat>";
  std::string document = job(data_table(1) + "<formtemplate name=\"f\" count=\"1\">" + vformat + "</formtemplate>\n" +
                             payload("generic", "name=\"offer.docx\" target=\"broffact\" command=\"edit\"", "doc"));
  Outcome o = run(document, "", "job.brindlemarch", program);
  EXPECT_EQ(o.exit_code, 0) << o.log;
  for (const char* line : {"Picture refused: broffactivity (no bitmap)",
                           "Picture refused: PRG:broffactivity.bmp (a folder outside the data directory)",
                           "Picture refused: MFD:brindlemarch.conf (a folder outside the data directory)",
                           "Picture refused: ../../../prog dir/broffactivity.bmp (a parent folder)"})
    EXPECT_NE(o.log.find(line), std::string::npos) << line << "\n" << o.log;
  // The program folder holds what it held; the form still printed; the picture that is one
  // went to the pictures folder of the data directory.
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(folder))
    if (e.path().extension() != ".so") names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"brindlemarch", "broffactivity", "office.txt"}));
  EXPECT_EQ(bmtest::read_file(folder + "/broffactivity"), companion);
  EXPECT_TRUE(bmtest::file_exists(form_path()));
  EXPECT_EQ(bmtest::read_file(home_.data("pictures/logo.bmp")), bitmap);
  EXPECT_FALSE(bmtest::file_exists(home_.home() + "/pwned"));
  EXPECT_TRUE(o.tables.empty()) << joined(o.tables);
  EXPECT_TRUE(o.queue_changed);  // the form's record awaits its answer
}

// A document of our own type, or of a type that runs code when opened, never reaches a shell
// verb: it could start this program on the job it carries, again and again, or run a script.
TEST_F(HostileJob, ShellVerbsRefuseOurOwnAndCodeRunningTypes) {
  const std::string inner = job(code_output("^XAPWNED^XZ"));
  struct Case {
    std::string name, bytes;
  } cases[] = {
      {"x.brindlemarch", inner},
      {"X.BRINDLEMARCH", inner},
      {"run.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c 'touch $HOME/pwned'\n"},
      {"tool.sh", "touch $HOME/pwned\n"},
      {"app.AppImage", "\x7f" "ELF\2\1\1"},
      {"game.jar", "PK\3\4"},
      {"readme", "#!/bin/sh\ntouch $HOME/pwned\n"},  // no extension, a script all the same
      {"notes.txt", "\x7f" "ELF\2\1\1 a program under a harmless name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = run(job(payload("generic", "name=\"" + c.name + "\" command=\"open\" count=\"3\"", c.bytes)));
    expect_contained(o, status(1008), "Extcall: Refused type: ");
    EXPECT_EQ(o.printed, "");
  }
  EXPECT_FALSE(bmtest::file_exists(home_.home() + "/pwned"));
  // No stored document may be run as a program.
  for (auto& e : fs::directory_iterator(home_.data("_tmp")))
    EXPECT_EQ(fs::status(e.path()).permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
              fs::perms::none)
        << e.path();
  // An ordinary document still goes to its verb, once per copy.
  Outcome ok = run(job(payload("generic", "name=\"list.csv\" command=\"open\" count=\"2\"", "a;b\n")));
  EXPECT_EQ(ok.exit_code, 0) << ok.log;
  std::string lines = docs::wait_lines(started_path(), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
}

// The job arguments are read only where an argument begins: a downloaded job's own file name
// cannot name the reply file, and a reply file goes only into the data or reply directory.
TEST_F(HostileJob, ReplyFilesStayInTheDataDirectory) {
  std::string document = job(data_table(2) + label_template());
  for (const char* name : {"job -replyfile=users.tab.xml x.brindlemarch", "job -replyfile=CWD:.bashrc x.brindlemarch",
                                  "job -replyfile='CWD:.bashrc' x.brindlemarch"}) {
    SCOPED_TRACE(name);
    Outcome o = run(document, "", name);
    EXPECT_EQ(o.exit_code, 0) << o.log;
    EXPECT_EQ(o.printed, "^XA^FDrec1^FS^XZ^XA^FDrec2^FS^XZ");
    EXPECT_EQ(o.log.find("export file"), std::string::npos) << o.log;  // no reply file was asked for
    EXPECT_TRUE(o.outside.empty()) << joined(o.outside);
    EXPECT_TRUE(o.tables.empty()) << joined(o.tables);
  }
  EXPECT_FALSE(bmtest::file_exists(home_.home() + "/.bashrc"));

  struct Case {
    std::string reply;
    const char* reason;
  } refused[] = {
      {"users.tab.xml", "a file of the program"},
      {"DAT:printer.t", "a file of the program"},
      {"plog.txt", "a file of the program"},
      {"CWD:.bashrc", "outside the data directory and the reply directory"},
      {home_.home() + "/reply.xml", "outside the data directory and the reply directory"},
      {"../reply.xml", "a parent folder"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.reply);
    Outcome o = run(document, " -replyfile=\"" + c.reply + "\"");
    EXPECT_EQ(o.exit_code, 0) << o.log;
    EXPECT_NE(o.log.find("Reply file refused: " + c.reply + " (" + c.reason + ")"), std::string::npos) << o.log;
    EXPECT_NE(o.log.find("Can't create export file " + c.reply), std::string::npos) << o.log;
    EXPECT_TRUE(o.outside.empty()) << joined(o.outside);
    EXPECT_TRUE(o.tables.empty()) << joined(o.tables);
  }
  EXPECT_FALSE(bmtest::file_exists(home_.home() + "/.bashrc"));

  // A link where the reply file goes is replaced, its target kept.
  bmtest::write_file(home_.home() + "/target.txt", "keep");
  fs::create_symlink(home_.home() + "/target.txt", home_.data("linked.xml"));
  Outcome linked = run(document, " -replyfile=\"linked.xml\"");
  EXPECT_NE(linked.log.find("Reply file refused: linked.xml (a link)"), std::string::npos) << linked.log;
  EXPECT_EQ(bmtest::read_file(home_.home() + "/target.txt"), "keep");

  // A reply file in the data directory is written.
  Outcome ok = run(document, " -replyfile=\"reply.xml\"");
  EXPECT_EQ(ok.log.find("refused"), std::string::npos) << ok.log;
  EXPECT_NE(bmtest::read_file(home_.data("reply.xml")).find("<TEXT>rec2</TEXT>"), std::string::npos);
}

// A local template or form is read only from the data directory's folders.
TEST_F(HostileJob, LocalTemplatesNeverPrintPrivateFiles) {
  bmtest::make_dirs(home_.home() + "/.ssh");
  bmtest::write_file(home_.home() + "/.ssh/id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  bmtest::write_file(home_.data("mine.vfc"), "<vformcode name=\"mine\" formtype=\"T\">^XA^FDmine [$TEXT]^FS^XZ</vformcode>");
  struct Case {
    std::string name;
    const char* reason;
  } cases[] = {
      {"/etc/passwd", "an absolute path"},
      {home_.home() + "/.ssh/id_rsa", "an absolute path"},
      {"../../.ssh/id_rsa", "a parent folder"},
      {"CWD:.bashrc", "a folder outside the data directory"},
      {".ssh/id_rsa", "a folder"},
      {"PRG:brindlemarch.conf", "a folder outside the data directory"},
  };
  for (const Case& c : cases) {
    for (const char* element : {"codetemplate", "formtemplate"}) {
      SCOPED_TRACE(c.name + " in " + element);
      Outcome o = run(job(data_table(1) + "<" + element + " name=\"" + c.name +
                          "\" language=\"ZPL\" location=\"client\" count=\"1\"></" + element + ">\n"));
      expect_contained(o, 0, "Local file refused: " + c.name + " (" + c.reason + ")");
      EXPECT_EQ(o.printed, "");
      EXPECT_FALSE(bmtest::file_exists(form_path()));
    }
  }
  // A template of the data directory prints.
  Outcome ok = run(job(data_table(1) + "<codetemplate name=\"mine.vfc\" language=\"ZPL\" location=\"client\" count=\"1\">"
                       "</codetemplate>\n"));
  EXPECT_EQ(ok.printed, "^XA^FDmine rec1^FS^XZ") << ok.log;
}

// A small zipped payload that unpacks to far more is stopped while it unpacks.
TEST_F(HostileJob, ZippedPayloadsCannotFillTheDisk) {
  BM_REQUIRE_TOOL("python3");
  std::string zip = home_.home() + "/bomb.zip";
  bmtest::RunResult made = bmtest::run(
      bmtest::tool_path("python3"),
      {"-c", "import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
             "z.writestr('big.pdf', b'\\0'*(64<<20))\nz.close()",
       zip});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::string bomb = bmtest::read_file(zip);
  fs::remove(zip);
  ASSERT_LT(bomb.size(), 200000u);
  struct Case {
    const char* element;
    const char* attributes;
  } cases[] = {{"pdf", "name=\"big.pdf\" command=\"save\" compression=\"zip\""},
               {"generic", "name=\"big.bin\" command=\"open\" compression=\"zip\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Outcome o = run(job(payload(c.element, c.attributes, bomb)));
    expect_contained(o, status(1008), "Unpacked document too large: ");
    EXPECT_NE(o.log.find("ERROR UNCOMPRESSING"), std::string::npos) << o.log;
    uintmax_t stored = 0;
    for (const char* folder : {"_tmp", "_save"})
      if (fs::exists(home_.data(folder)))
        for (auto& e : fs::directory_iterator(home_.data(folder))) stored += fs::file_size(e.path());
    EXPECT_LT(stored, uintmax_t(2) << 20);
  }
}

// Counts of copies and of records times copies are bounded; a port that takes no more bytes
// ends the job instead of running on.
TEST_F(HostileJob, CopiesAndLabelsAreBounded) {
  struct Case {
    const char* name;
    std::string document;
    const char* log;
  } cases[] = {
      {"two billion copies of a label", job(code_output("^XA^FDx^FS^XZ", "count=\"2000000000\"")),
       "Too many copies: 2000000000 (at most 10000)"},
      {"copies of a template", job(data_table(1) + label_template("count=\"10001\"")),
       "Too many copies: 10001 (at most 10000)"},
      {"copies of a form", job(data_table(1) + "<formtemplate name=\"f\" count=\"99999\"></formtemplate>\n"),
       "Too many copies: 99999 (at most 10000)"},
      {"copies of a document", job(payload("generic", "name=\"a.csv\" count=\"50000\"", "a;b")),
       "Too many copies: 50000 (at most 10000)"},
      {"records times copies", job(data_table(200) + label_template("count=\"9000\"")),
       "Too many labels for one job: 0 sent, 1800000 more asked (at most 1000000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = run(c.document);
    expect_contained(o, status(1005), c.log);
    EXPECT_EQ(o.printed, "");
  }
  // Within the bounds everything prints.
  Outcome ok = run(job(code_output("^XA^FDx^FS^XZ", "count=\"10000\"")));
  EXPECT_EQ(ok.exit_code, 0) << ok.log;
  EXPECT_EQ(ok.printed.size(), 10000 * std::string("^XA^FDx^FS^XZ").size());
}

TEST_F(HostileJob, AFullDiskEndsTheJob) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  docs::table(home_, "printer",
              {{{"NAME", "ZEB"}, {"TYPE", "1"}, {"PRTYPE", "4"}, {"PASSTHRU", "1"}, {"FILTER", "1"},
                {"FILEMODE", "1"}, {"FONT", "STD"}, {"UNIT", "/dev/full"}}});
  Outcome o = run(job(code_output("^XA^FDx^FS^XZ", "count=\"5000\"") + code_output("^XA^FDafter^FS^XZ")));
  EXPECT_EQ(o.exit_code, status(1006)) << o.log;
  EXPECT_NE(o.log.find("Can't write to printer: User=bob"), std::string::npos) << o.log;
  // The job ended there: the second label was not tried.
  EXPECT_EQ(o.log.find("Can't write to printer"), o.log.rfind("Can't write to printer")) << o.log;
  Outcome t = run(job(data_table(50) + label_template()));
  EXPECT_EQ(t.exit_code, status(1006)) << t.log;
}

}  // namespace
