// Swedish names through the real program, in a home whose path holds a character that
// Windows-1252 lacks: the job's names (Windows-1252 in the job document) are UTF-8 on disk
// in the temporary, save, reply and export folders, the started programs get UTF-8
// arguments, and BrOffActivity shows such paths as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "tests/e2e/docs_support.h"
#include "tests/support/registration_seed.h"

namespace {
// The same names in the job's code page and as the file system shows them.
const std::string kOffert1252 = "Offert \xe5\xe4\xf6.docx", kOffert = "Offert \xc3\xa5\xc3\xa4\xc3\xb6.docx";
const std::string kSedel1252 = "F\xf6ljesedel \x80.pdf", kSedel = "F\xc3\xb6ljesedel \xe2\x82\xac.pdf";
const std::string kSvar1252 = "svar \xe5\xe4\xf6", kSvar = "svar \xc3\xa5\xc3\xa4\xc3\xb6";
const std::string kOmega = "\xce\xa9";  // not in Windows-1252

// A fresh home under a folder named with a character outside Windows-1252.
class Utf8Home : public bmtest::FreshHome {
 public:
  Utf8Home() : FreshHome(kOmega + " hem") {}
  std::string data(const std::string& name = "") const { return FreshHome::data(name); }
  // The job document lies in the home too, under a Swedish name.
  bmtest::RunResult run(const std::string& document, const std::string& wid = "W1",
                        const std::string& program = "") const {
    std::string path = home() + "/jobb \xc3\xa5\xc3\xa4\xc3\xb6.brindlemarch";
    bmtest::write_file(path, document);
    return bmtest::run(program.empty() ? bmtest::program_path("brindlemarch") : program,
                       {"-a-file=\"" + path + "\" -wid=\"" + wid + "\""}, options());
  }
  // Installs the tables of docs::install into this home's data directory.
  void install(const docs::Row& printer) const { docs::install(*this, printer); }
};

// A printer whose device name is Swedish: it reaches the shell verbs as UTF-8.
docs::Row printer() {
  return {{"NAME", "LASER"}, {"TYPE", "0"},      {"PRTYPE", "1"},
          {"PASSTHRU", "0"}, {"FILTER", "0"},    {"DEVICE", "Skrivare \xc5sa"},
          {"DRIVER", "d"},   {"PORT", "lpt one"}};
}

std::string today() {
  std::time_t t = std::time(nullptr);
  char b[16];
  std::strftime(b, sizeof b, "%y%m%d", std::localtime(&t));
  return b;
}

void reply_directory(const Utf8Home& home, const std::string& pattern) {
  bmtest::write_file(home.data("vxpodma.t"), bmtest::read_file(std::string(BM_SOURCE_DIR) + "/demo/vxpodma.t"));
  bmtest::write_file(home.data("vxpodma.tab.xml"),
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"vxpodma\" recordcount=\"1\">"
                     "<record><ID>W1</ID><REPLYDIR>" +
                         kSvar1252 + "</REPLYDIR><REPLYFILEP>" + pattern + "</REPLYFILEP></record></tabledata>");
}

TEST(Utf8Names, SavedDocumentsAreNamedInUtf8) {
  struct Case {
    const char* what;
    std::string element, name, pattern;  // pattern: "-" for no reply directory
    std::string folder, saved;
  } cases[] = {
      {"generic, save folder", "generic", kOffert1252, "-", "_save", kOffert},
      {"pdf, save folder", "pdf", kSedel1252, "-", "_save", kSedel},
      {"reply directory without a pattern", "generic", kOffert1252, "", kSvar, kOffert},
      {"reply directory with a pattern", "pdf", kSedel1252, "%f_%d%e", kSvar,
       "F\xc3\xb6ljesedel \xe2\x82\xac_" + today() + ".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Utf8Home home;
    home.install(printer());
    if (c.pattern != "-") reply_directory(home, c.pattern);
    bmtest::RunResult r = home.run(docs::job(c.element, "name=\"" + c.name + "\" command=\"save\"", "the bytes"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(home.files(c.folder), std::vector<std::string>{c.saved});
    EXPECT_EQ(bmtest::read_file(home.data(c.folder + "/" + c.saved)), "the bytes");
    // The stored copy keeps the extension of the name, in UTF-8 too.
    std::vector<std::string> stored = home.files("_tmp");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].ends_with(c.element == "pdf" ? ".pdf" : ".docx")) << stored[0];
  }
}

TEST(Utf8Names, ShellVerbsGetUtf8Arguments) {
  Utf8Home home;
  home.install(printer());
  std::string rec = home.home() + "/verktyg \xc3\xa5", calls = home.home() + "/calls.txt";
  docs::recorder(rec, calls);
  std::string reg = home.home() + "/.config/brindlemarch/registry";
  bmtest::write_file(reg, bmtest::read_file(reg) + "HKEY_CLASSES_ROOT\\\\.ods\t\tTest.ODS\n" +
                              "HKEY_CLASSES_ROOT\\\\Test.ODS\\\\shell\\\\print\\\\command\t\t\"" + rec +
                              "\" print \"%1\" \"%2\" \"%4\"\n");
  bmtest::RunResult r =
      home.run(docs::job("generic", "name=\"Lager \xe5\xe4\xf6.ods\" user=\"\" command=\"print\"", "sheet"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string line = docs::wait_lines(calls, 1);
  std::string prefix = "[print][" + home.data("_tmp/f_");
  EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
  EXPECT_TRUE(line.ends_with(".ods][Skrivare \xc3\x85sa][lpt one]\n")) << line;
  // The path the program was given is there under that name.
  std::string path = line.substr(8, line.find(']', 8) - 8);
  EXPECT_EQ(bmtest::read_file(path), "sheet");
}

TEST(Utf8Names, TheOfficeExportAndItsMetadataFileAreNamedInUtf8) {
  Utf8Home home;
  home.install(printer());
  // A copy of the program beside stand-ins for its companions, which record their arguments.
  std::string folder = home.home() + "/program " + kOmega;
  bmtest::make_dirs(folder);
  std::string program = folder + "/brindlemarch";
  std::filesystem::copy_file(bmtest::program_path("brindlemarch"), program);
  chmod(program.c_str(), 0755);
  docs::recorder(folder + "/broffactivity", home.home() + "/office.txt");
  docs::recorder(folder + "/brindlewatcher", home.home() + "/watcher.txt");
  bmtest::seed_registration(home.home(), program);
  bmtest::RunResult r = home.run(
      docs::job("generic",
                "name=\"" + kOffert1252 + "\" target=\"broffact\" command=\"edit\" returnuri=\"https://erp/up\"",
                "office bytes"),
      "W1", program);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(home.files("_tmp"), std::vector<std::string>{kOffert});
  EXPECT_EQ(bmtest::read_file(home.data("_tmp/" + kOffert)), "office bytes");
  EXPECT_EQ(home.files("export"), std::vector<std::string>{kOffert + "_metadata"});
  EXPECT_EQ(bmtest::read_file(home.data("export/" + kOffert + "_metadata")), "https://erp/up\n");
  std::string tmp = home.data("_tmp"), exported = home.data("export");
  EXPECT_EQ(docs::wait_lines(home.home() + "/office.txt", 1),
            "[-type=wd][-mode=edit][-src=" + tmp + "][-file=" + kOffert + "][-dst=" + exported + "]\n");
}

TEST(Utf8Names, BrOffActivityShowsPathsAsTheyAre) {
  Utf8Home home;
  std::string src = home.home() + "/k\xc3\xa4lla", dst = home.home() + "/m\xc3\xa5l " + kOmega;
  bmtest::RunResult r =
      bmtest::run(bmtest::program_path("broffactivity"),
                  {"-dbg", "-mode=edit", "-src=" + src, "-file=" + kOffert, "-dst=" + dst}, home.options());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The box's own words and the paths, each once in UTF-8.
  EXPECT_NE(r.err.find("message box [BrWdActivity] Ingen giltig m\xc3\xa5lmapp " + dst + "/ -> ok"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("message box [BrWdActivity] Ingen giltig dokumentfil " + src + "/" + kOffert + " -> ok"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("file:" + kOffert + " dst:" + dst + "/"), std::string::npos) << r.err;
}
}  // namespace
