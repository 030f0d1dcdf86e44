// Malformed and hostile job documents run through the real brindlemarch: each ends with its
// result code, log line and output, never with a crash, and leaves the configuration tables
// and the reply queue byte for byte as they were unless the job was meant to change them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/test_support.h"

namespace {

using bmtest::Row;

// The tables of the label installation.
const char* const kTables[] = {"users", "wkst", "printer", "paper", "replyq", "tovprop"};

std::string job(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<liveprint>\n<printjob>\n" + body +
         "</printjob>\n</liveprint>\n";
}

// A literal label for user bob in ZPL.
std::string code(const std::string& text, const std::string& codeoutput_attributes = "user=\"bob\" language=\"ZPL\"") {
  return "<codeoutput " + codeoutput_attributes + ">\n<code>" + text + "</code>\n</codeoutput>\n";
}

std::string field_row(const std::string& name, int id, int len) {
  return "<record><NAME>" + name + "</NAME><IDNO>" + std::to_string(id) + "</IDNO><TYPE>C</TYPE><LEN>" +
         std::to_string(len) + "</LEN><LABEL>" + name + "</LABEL></record>";
}

// A vtable of the fields vuser and TEXT with the given tabledata (records) part.
std::string vtable(const std::string& tabledata, const std::string& name = "data") {
  return "<vtable name=\"" + name + "\"><tabledesc name=\"d\" fieldcount=\"2\" labelsize=\"11\">" +
         field_row("vuser", 1, 10) + field_row("TEXT", 2, 20) + "</tabledesc>" + tabledata + "</vtable>\n";
}

std::string records(int declared, int given) {
  std::string s = "<tabledata name=\"data\" recordcount=\"" + std::to_string(declared) + "\">";
  for (int i = 1; i <= given; ++i) s += "<record><vuser>bob</vuser><TEXT>rec" + std::to_string(i) + "</TEXT></record>";
  return s + "</tabledata>";
}

const std::string kTemplate =
    "<codetemplate name=\"t\" language=\"ZPL\" count=\"1\"><vformcode name=\"t\" "
    "formtype=\"T\">^XA^FD[$TEXT]^FS^XZ</vformcode>"
    "</codetemplate>\n";

struct Outcome {
  int exit_code = -1;
  std::string log;  // the program log
  bool printed = false;
  std::string output;                // what reached the file printer
  std::string dump;                  // dump.txt in the working folder
  std::vector<std::string> changed;  // configuration files that differ from before
};

// An installation in a fresh home: user bob (and the default user) on workstation W1, whose
// "T" medium is the ZPL printer ZEB writing into a file; a reply queue with one entry.
class BadInput : public testing::Test {
 protected:
  void SetUp() override {
    bmtest::LabelInstallation labels;
    labels.output = output_path();
    labels.filemode = "1";
    labels.reply_queue = {{{"WID", "W1"}, {"ID", "77"}, {"TIME_START", "1"}, {"TIME_STOP", "2"}}};
    bmtest::install_labels(home_.data_dir(), labels);
  }

  void write(const std::string& name, const std::vector<Row>& rows) {
    bmtest::write_file(home_.data(name + ".tab.xml"), bmtest::table_xml(name, rows));
  }
  std::string output_path() const { return home_.home() + "/zeb.out"; }

  // Every file of the data directory (sub-folders left out) with its bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::directory_iterator(home_.data_dir()))
      if (e.is_regular_file()) files[e.path().filename().string()] = bmtest::read_file(e.path().string());
    return files;
  }

  Outcome run_job(const std::string& document) {
    const std::string path = home_.home() + "/job.brindlemarch";
    bmtest::write_file(path, document);
    std::error_code ec;
    std::filesystem::remove(output_path(), ec);
    std::filesystem::remove(home_.data("plog.txt"), ec);
    std::filesystem::remove(home_.home() + "/dump.txt", ec);
    auto before = snapshot();
    auto r =
        bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\" -wid=\"W1\""}, home_.options());
    Outcome o;
    o.exit_code = r.exit_code;
    if (bmtest::file_exists(home_.data("plog.txt"))) o.log = bmtest::read_file(home_.data("plog.txt"));
    o.printed = bmtest::file_exists(output_path());
    if (o.printed) o.output = bmtest::read_file(output_path());
    if (bmtest::file_exists(home_.home() + "/dump.txt")) o.dump = bmtest::read_file(home_.home() + "/dump.txt");
    auto after = snapshot();
    for (const char* t : kTables)
      for (const std::string& f : {std::string(t) + ".t", std::string(t) + ".tab.xml", std::string(t) + ".tab"})
        if (before.count(f) != after.count(f) || (before.count(f) && before[f] != after[f])) o.changed.push_back(f);
    return o;
  }

  bmtest::FreshHome home_;
};

// Nothing crashed: no crash report, a normal end, and no file written outside the home.
void expect_sound(const Outcome& o) {
  EXPECT_NE(o.exit_code, -1) << "the program did not end by itself";
  EXPECT_EQ(o.dump.find("start of dump"), std::string::npos) << o.dump;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += x + " ";
  return s;
}

// Exit status = job result code modulo 256.
constexpr int status(int code) { return code & 0xFF; }

TEST_F(BadInput, MalformedAndHostileDocuments) {
  const std::string big(100000, 'x');
  struct Case {
    const char* name;
    std::string document;
    int exit_code;
    const char* log;     // a text the program log holds ("" none asked for)
    const char* output;  // a text that reached the printer, or nullptr for nothing printed
    bool queue_changes = false;
  } cases[] = {
      {"well-formed literal label", job(code("^XA^FDok^FS^XZ")), 0, "", "^XA^FDok^FS^XZ"},
      {"unclosed code element at the end", job(code("^XA^FDcut")).substr(0, 120), 0, "", nullptr},
      {"unclosed tag at the end", "<liveprint><printjob><codeoutput user=\"bob\"", status(1009), "SYNTAX ERROR",
       nullptr},
      {"attributes without quotes", job(code("^XA^FDq^FS^XZ", "user=bob language=ZPL")), 0,
       "Can't find matching output-media: T", nullptr},
      {"attribute value of 100,000 characters", job(code("^XA^XZ", "user=\"" + big + "\" language=\"ZPL\"")),
       status(1009), "SYNTAX ERROR", nullptr},
      {"tag name of 100,000 characters", job("<" + big + ">\n" + code("^XA^XZ")), status(1009), "SYNTAX ERROR",
       nullptr},
      // Inside the window a long value is kept to its bound of 255 characters.
      {"attribute value of 300 characters in a short tag",
       job("<codeoutput user=\"bob\" language=\"ZPL\">\n<code name=\"" + std::string(300, 'n') +
           "\">^XA^FDlong^FS^XZ</code>\n</codeoutput>\n"),
       0, "", "^XA^FDlong^FS^XZ"},
      // Only nine attributes are kept: a language in the tenth is not seen.
      {"ten attributes",
       job("<codeoutput a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\" a7=\"7\" a8=\"8\" "
           "user=\"bob\" language=\"ZPL\">\n<code>^XA^XZ</code>\n</codeoutput>\n"),
       0, "Can't find matching output-media: T", nullptr},
      {"declared length beyond the file",
       job("<pdf name=\"a.pdf\" user=\"bob\" command=\"save\" length=\"999999\">QUJD</pdf>\n"), status(1005),
       "TOO MUCH DATA", nullptr},
      {"negative length", job("<pdf name=\"a.pdf\" user=\"bob\" command=\"save\" length=\"-5\">QUJD</pdf>\n"), 0, "",
       nullptr},
      {"invalid base64 payload",
       job("<generic name=\"a.bin\" user=\"bob\" command=\"save\" length=\"12\">!!!!$$$$****</generic>\n"), 0, "",
       nullptr},
      {"binary section without its end", job(code("^XA[binarydata x]QUJD^XZ")), 0, "", "^XA[binarydata x]QUJD^XZ"},
      {"nested vtable", job("<vtable name=\"outer\">" + vtable(records(1, 1)) + "</vtable>\n" + kTemplate),
       status(1007), "Could not create xmltable", nullptr},
      {"vtable with more records than declared", job(vtable(records(1, 2)) + kTemplate), status(1007),
       "Could not create xmltable", nullptr},
      // The missing records read as empty texts: their labels go out empty, and as every
      // template record they are entered in the reply queue.
      {"vtable with fewer records than declared", job(vtable(records(3, 1)) + kTemplate), 0, "",
       "^XA^FDrec1^FS^XZ^XA^FD^FS^XZ^XA^FD^FS^XZ", true},
      {"vtable without its end", job("<vtable name=\"data\"><tabledesc name=\"d\""), status(1010), "", nullptr},
      {"18-character field name",
       job("<vtable><tabledesc name=\"d\" fieldcount=\"1\" labelsize=\"20\">" + field_row("ABCDEFGHIJKLMNOPQR", 1, 5) +
           "</tabledesc><tabledata name=\"data\" recordcount=\"1\"><record><ABCDEFGHIJKLMNOPQR>x</ABCDEFGHIJKLMNOPQR>"
           "</record></tabledata></vtable>\n" +
           kTemplate),
       status(1007), "Could not create xmltable", nullptr},
      {"bytes 0 and 255 in the code",
       job(code(std::string("^XA^FDa\0b\xFF"
                            "c^FS^XZ",
                            17))),
       0, "", "^FS^XZ"},
      {"version gate",
       job("<codeoutput user=\"bob\" language=\"ZPL\"><code progver=\"2.10\" name=\"n\">^XA^XZ</code>"
           "</codeoutput>\n"),
       status(1004), "requires software version 2.10", nullptr},
      {"a name with ../ for an office file",
       job("<generic name=\"../../../escape.docx\" user=\"bob\" target=\"broffact\" command=\"new\" length=\"4\">"
           "QUJD</generic>\n"),
       0, "", nullptr},
      {"a name with ../ for a saved file",
       job("<pdf name=\"../../../escape.pdf\" user=\"bob\" command=\"save\" length=\"4\">QUJD</pdf>\n"), 0, "",
       nullptr},
      {"a response updates the reply queue",
       job("<response><vtable name=\"reply\"><tabledesc name=\"r\" fieldcount=\"2\" labelsize=\"10\">" +
           field_row("ID", 1, 10) + field_row("STATUS", 2, 4) +
           "</tabledesc><tabledata name=\"reply\" recordcount=\"1\"><record><ID>77</ID><STATUS>1</STATUS></record>"
           "</tabledata></vtable></response>\n"),
       0, "", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = run_job(c.document);
    expect_sound(o);
    EXPECT_EQ(o.exit_code, c.exit_code) << o.log;
    if (*c.log) {
      EXPECT_NE(o.log.find(c.log), std::string::npos) << o.log;
    }
    if (c.output) {
      EXPECT_NE(o.output.find(c.output), std::string::npos) << o.output;
    } else {
      EXPECT_FALSE(o.printed) << o.output;
    }
    if (c.queue_changes) {
      EXPECT_EQ(joined(o.changed), "replyq.tab.xml ");
    } else {
      EXPECT_TRUE(o.changed.empty()) << joined(o.changed);
    }
  }
  // No hostile name reached a file outside the data directory.
  for (const char* name : {"escape.docx", "escape.pdf"}) {
    EXPECT_FALSE(bmtest::file_exists(home_.home() + "/" + name)) << name;
    EXPECT_FALSE(bmtest::file_exists(home_.home() + "/Documents/" + name)) << name;
    EXPECT_FALSE(bmtest::file_exists(std::filesystem::path(home_.home()).parent_path().string() + "/" + name)) << name;
  }
}

// The well-formed job cut at every structural point (before, inside and after each tag):
// each cut ends soundly with one of the job result codes and never changes a table.
TEST_F(BadInput, TruncatedAtEveryStructuralPoint) {
  const std::string good = bmtest::read_file(std::string(BM_TEST_DATA) + "/bad_input/good.brindlemarch");
  {
    Outcome whole = run_job(good);
    ASSERT_EQ(whole.exit_code, 0) << whole.log;
    ASSERT_NE(whole.output.find("^FDliteral^FS"), std::string::npos);
    ASSERT_NE(whole.output.find("^FDsecond^FS"), std::string::npos);
  }
  // Before every tag, inside it (the middle of the tag) and right after it.
  std::set<size_t> cuts;
  for (size_t lt = good.find('<'); lt != std::string::npos; lt = good.find('<', lt + 1)) {
    size_t gt = good.find('>', lt);
    cuts.insert(lt);
    cuts.insert((lt + gt + 1) / 2);
    cuts.insert(gt + 1);
  }
  const int allowed[] = {0, status(1005), status(1006), status(1007), status(1009), status(1010)};
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + ": ..." + good.substr(cut > 30 ? cut - 30 : 0, cut > 30 ? 30 : cut));
    Outcome o = run_job(good.substr(0, cut));
    expect_sound(o);
    EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), o.exit_code), std::end(allowed)) << o.exit_code << "\n"
                                                                                                 << o.log;
    // Template records enter the reply queue; nothing else changes.
    for (const std::string& f : o.changed) EXPECT_EQ(f, "replyq.tab.xml");
    // A label that went out went out whole.
    if (o.printed && !o.output.empty()) {
      EXPECT_NE(o.output.find("^XZ"), std::string::npos) << o.output;
    }
  }
}

}  // namespace
