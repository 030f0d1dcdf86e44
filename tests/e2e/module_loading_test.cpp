// Where the real program loads its modules from: only the module folder of its own
// installation, found from the program's location, and only a module and folders that nobody
// else may change. A zipped payload needs the zip module, so a job shows what was loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/e2e/job_support.h"
#include "tests/support/registration_seed.h"

namespace {
const std::string kModule = "brindlemarch-zip.so";
const std::string kBuiltModule = std::string(BM_BIN_DIR) + "/app/program/" + kModule;

// An installed tree in a folder of the test: <root>/bin/brindlemarch and, unless told
// otherwise, <root>/lib/<multiarch>/brindlemarch/brindlemarch-zip.so.
struct Tree {
  bmtest::TempDir root;
  std::string program = root / "bin/brindlemarch";
  std::string modules = root / BM_MODULE_SUBDIR;
  explicit Tree(bool with_modules) {
    bmtest::make_dirs(root / "bin");
    bmtest::write_file(program, bmtest::read_file(bmtest::program_path("brindlemarch")));
    chmod(program.c_str(), 0755);
    if (!with_modules) return;
    bmtest::make_dirs(modules);
    bmtest::write_file(modules + "/" + kModule, bmtest::read_file(kBuiltModule));
    chmod(modules.c_str(), 0755);
  }
};

struct Case {
  const char* label;
  bool with_modules;
  std::function<void(Tree&)> change;
  std::string refusal;  // empty: the module loads
};
}  // namespace

TEST(ModuleLoading, OnlyFromTheInstallationAndOnlyWhatNobodyElseMayChange) {
  const std::string zipped = bmtest::read_file(std::string(BM_TEST_DATA) + "/job/zip/one.zip");
  std::string member;
  for (int i = 0; i < 20; ++i) member += "%PDF-1.4 zipped payload\n";
  const std::string b = bmtest::base64(zipped);
  const std::string job = jobtest::job("<generic name=\"report.dat\" command=\"save\" compression=\"zip\" length=\"" +
                                       std::to_string(b.size()) + "\">" + b + "</generic>\r\n");
  const bool root = geteuid() == 0;

  const Case cases[] = {
      {"an installed tree", true, [](Tree&) {}, ""},
      {"the program copied alone into another folder", false, [](Tree&) {}, "/bin/" + kModule + ": no such file"},
      {"the module replaced by a link", true,
       [](Tree& t) {
         std::filesystem::remove(t.modules + "/" + kModule);
         std::filesystem::create_symlink(kBuiltModule, t.modules + "/" + kModule);
       },
       kModule + " is a link"},
      {"a module others may write", true, [](Tree& t) { chmod((t.modules + "/" + kModule).c_str(), 0666); },
       kModule + " is not owned by this user or may be changed by others"},
      {"a module folder others may write", true, [](Tree& t) { chmod(t.modules.c_str(), 0777); },
       "/brindlemarch is not owned by this user or may be changed by others"},
      {"a folder above it others may write", true, [](Tree& t) { chmod((t.root / "lib").c_str(), 0777); },
       "/lib is not owned by this user or may be changed by others"},
      // Nobody may replace another's entry in a sticky folder, as in /tmp itself.
      {"a sticky module folder others may write", true, [](Tree& t) { chmod(t.modules.c_str(), 01777); }, ""},
      {"a module of another user", true,
       [root](Tree& t) {
         if (root) {
           EXPECT_EQ(chown((t.modules + "/" + kModule).c_str(), 4321, 4321), 0);
         }
       },
       root ? kModule + " is not owned by this user or may be changed by others" : ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tree tree(c.with_modules);
    c.change(tree);
    jobtest::JobHome home;
    bmtest::seed_registration(home.home(), tree.program);
    const std::string path = home.home() + "/job.brindlemarch";
    bmtest::write_file(path, job);
    bmtest::RunOptions o = home.options();
    o.env["LD_DEBUG"] = "files";
    bmtest::RunResult r = bmtest::run(tree.program, {"-a-file=\"" + path + "\" -wid=\"DEMO\""}, o);

    // Nothing at all comes from the build, whatever happens.
    EXPECT_EQ(r.err.find(std::string(BM_BIN_DIR) + "/app"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("file=" + kBuiltModule), std::string::npos);
    if (c.refusal.empty()) {
      EXPECT_EQ(r.exit_code, 0) << home.log();
      EXPECT_EQ(home.file("_save/report.dat"), member);
      // The loader read the checked file through its descriptor.
      EXPECT_NE(r.err.find("file=/proc/self/fd/"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.exit_code, 1008 % 256) << home.log();
      EXPECT_EQ(home.file("_save/report.dat"), "<missing>");
      EXPECT_EQ(r.err.find("file=/proc/self/fd/"), std::string::npos) << "nothing was loaded";
      EXPECT_NE(home.log().find("cannot load " + kModule + ": "), std::string::npos) << home.log();
      EXPECT_NE(home.log().find(c.refusal), std::string::npos) << home.log();
    }
  }
}
