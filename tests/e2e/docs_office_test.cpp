// Generic documents through the real program: the office export hands the document to
// BrOffActivity (a recording stand-in in the program folder) with the metadata file beside
// the export, and other documents go to their type's shell verb.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/docs_support.h"
#include "tests/support/registration_seed.h"

namespace {
// Device and port contain spaces, so the print case below shows whether each reaches the command
// as one argument.
docs::Row laser() {
  return {{"NAME", "LASER"}, {"TYPE", "0"},         {"PRTYPE", "1"}, {"PASSTHRU", "0"},
          {"FILTER", "0"},   {"DEVICE", "Laser 1"}, {"DRIVER", "d"}, {"PORT", "lpt one"}};
}

// A copy of the program in a folder of its own, with stand-ins for its companions.
struct ProgramFolder {
  // The space in the folder name makes the program start its companions from a path that needs
  // care with quoting.
  explicit ProgramFolder(const bmtest::FreshHome& home) : folder(home.home() + "/prog dir") {
    bmtest::make_dirs(folder);
    program = folder + "/brindlemarch";
    // Companions are looked up beside the running program, so the tests run this copy and the
    // recorders take the place of the real ones.
    std::filesystem::copy_file(bmtest::program_path("brindlemarch"), program);
    chmod(program.c_str(), 0755);
    docs::recorder(folder + "/broffactivity", folder + "/office.txt");
    docs::recorder(folder + "/brindlewatcher", folder + "/watcher.txt");
    // Seeded with the path of the copy, since that is the program the job runs.
    bmtest::seed_registration(home.home(), program);
  }
  std::string folder, program;
};

// The program is a parameter because one test runs the copy with recorders and the other the built
// program itself.
bmtest::RunResult run_job(const bmtest::FreshHome& home, const std::string& program, const std::string& document) {
  std::string path = home.home() + "/job.brindlemarch";
  bmtest::write_file(path, document);
  return bmtest::run(program, {"-a-file=\"" + path + "\""}, home.options());
}
}  // namespace

TEST(DocsOffice, ExportWritesMetadataAndStartsTheOfficeProgram) {
  // The extension picks the type, docx giving wd and XLSX giving xl. Target and extension match in
  // either case, while the mode is passed on as written. With NEW the document itself is not
  // stored, only its metadata.
  struct Case {
    std::string attributes;
    std::string file, type, mode;
    bool written;
  } cases[] = {
      {"name=\"Q3 report.docx\" target=\"broffact\" command=\"edit\"", "Q3 report.docx", "wd", "edit", true},
      {"name=\"sheet.XLSX\" target=\"BROFFACT\" command=\"NEW\"", "sheet.XLSX", "xl", "NEW", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new home for each case keeps the recorders' files empty at the start, so one line is the
    // whole record.
    bmtest::FreshHome home;
    ProgramFolder prog(home);
    docs::install(home, laser());
    std::string doc =
        docs::job("generic", c.attributes + " returnuri=\"https://erp.example/up?id=7&amp;x=1\"", "office bytes");
    bmtest::RunResult r = run_job(home, prog.program, doc);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string tmp = home.data("_tmp"), exported = home.data("export");
    // The address is stored with its entity decoded, &amp;amp; becoming a plain &, and ends with a
    // line feed.
    EXPECT_EQ(bmtest::read_file(exported + "/" + c.file + "_metadata"), "https://erp.example/up?id=7&x=1\n");
    EXPECT_EQ(bmtest::file_exists(tmp + "/" + c.file), c.written);
    // The recorder puts each argument in brackets. The quotes seen in the log line below are gone
    // here, and "Q3 report.docx" is still one argument.
    std::string args =
        "[-type=" + c.type + "][-mode=" + c.mode + "][-src=" + tmp + "][-file=" + c.file + "][-dst=" + exported + "]\n";
    EXPECT_EQ(docs::wait_lines(prog.folder + "/office.txt", 1), args);
    EXPECT_EQ(docs::wait_lines(prog.folder + "/watcher.txt", 1), "\n");  // started without arguments
    std::string log = bmtest::read_file(home.data("plog.txt"));
    std::string line = "EXECUTE=" + prog.folder + "/broffactivity -type=" + c.type + " -mode=" + c.mode + " -src=\"" +
                       tmp + "\" -file=\"" + c.file + "\" -dst=\"" + exported + "\"";
    EXPECT_NE(log.find(line), std::string::npos) << log;
  }
}

TEST(DocsOffice, OtherDocumentsGoToTheirShellVerb) {
  bmtest::FreshHome home;
  docs::install(home, laser());
  std::string rec = home.home() + "/printer tool";
  std::string calls = home.home() + "/calls.txt";
  docs::recorder(rec, calls);
  std::string reg = home.home() + "/.config/brindlemarch/registry";
  // Appended, so the entries already in the registry stay. The extension leads to Test.CSV, and
  // its shell keys hold one command for each verb. The print command skips %3.
  bmtest::write_file(reg, bmtest::read_file(reg) + "HKEY_CLASSES_ROOT\\\\.csv\t\tTest.CSV\n" +
                              "HKEY_CLASSES_ROOT\\\\Test.CSV\\\\shell\\\\open\\\\command\t\t\"" + rec +
                              "\" open \"%1\"\n" + "HKEY_CLASSES_ROOT\\\\Test.CSV\\\\shell\\\\print\\\\command\t\t\"" +
                              rec + "\" print \"%1\" \"%2\" \"%4\"\n");
  struct Case {
    // An empty command and the unregistered "-x" both end at open; print has its own entry.
    std::string command, verb;
  } cases[] = {{"", "open"}, {"-x", "open"}, {"print", "print"}};
  // All cases add to the same calls file, so the number of lines to wait for grows by one each
  // time.
  size_t lines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The name holds parent folders, a semicolon and spaces. The checks below expect a file
    // directly in _tmp that keeps just the .csv ending.
    std::string doc =
        docs::job("generic", "name=\"../../list; rm -rf x.csv\" user=\"u\" command=\"" + c.command + "\"", "a;b\n");
    bmtest::RunResult r = run_job(home, bmtest::program_path("brindlemarch"), doc);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string text = docs::wait_lines(calls, ++lines);
    std::string last = text.substr(text.rfind('[' + c.verb + ']'));
    // The stored file in the temporary folder, its name made by the program.
    std::string prefix = "[" + c.verb + "][" + home.data("_tmp/f_");
    EXPECT_EQ(last.rfind(prefix, 0), 0u) << text;
    if (c.verb == "print")
      EXPECT_NE(last.find(".csv][Laser 1][lpt one]\n"), std::string::npos) << last;
    else
      EXPECT_NE(last.find(".csv]\n"), std::string::npos) << last;
  }
  EXPECT_NE(bmtest::read_file(home.data("plog.txt")).find("ExtCall: \"" + rec + "\" print \"" + home.data("_tmp/f_")),
            std::string::npos);
}
