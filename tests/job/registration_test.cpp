// The file-type registration check: first start, second start, other folder, import only.
#include "job/registration.h"

#include <gtest/gtest.h>

#include "app/logical_dirs.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "tests/platform/registry_env.h"
#include "tests/support/test_support.h"

using namespace job;

using platform::RegRoot;

namespace {
// Each test gets its own home and ctx, both built before SetUp runs, so the program file can be
// put into ctx there. The tests look for the desktop's files below home, and boxes collects the
// text of every message box in the order shown, which lets a test prove that no box appeared.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    bmtest::write_file(ctx / "brindlemarch", "program");
    // Caption and icon are checked here for every box, so the tests themselves compare only the
    // texts. The lambda holds this, which is why it must be taken out again before the fixture
    // goes away.
    platform::msgbox_set_answerer([this](const platform::BoxRequest& r) {
      boxes.push_back(r.text);
      EXPECT_EQ(r.caption, "");
      EXPECT_EQ(r.icon, platform::BoxIcon::Exclamation);
      return platform::BoxAnswer::kBoxOk;
    });
  }
  void TearDown() override { platform::msgbox_set_answerer({}); }
  // A failed lookup gives "<missing>", so an absent value can't be mistaken for one stored as
  // empty text. With name left empty, the key's default value is read.
  std::string get(RegRoot root, const std::string& key, const std::string& name = "") {
    std::string v;
    return platform::reg_get(root, key, name, v) ? v : "<missing>";
  }
  bmtest::PrivateXdg home;
  bmtest::ScopedContext ctx;
  std::vector<std::string> boxes;
};
}  // namespace

TEST_F(Registration, CommandsQuoteTheProgramAndPlaceholders) {
  EXPECT_EQ(registration_program_path(), ctx / "brindlemarch");
  // The folder name holds a space, so the program needs its own double quotes to stay one word.
  // The single quotes keep all that follows together as one argument, with each placeholder
  // double-quoted inside it.
  EXPECT_EQ(registration_open_command("/opt/Brindle March/brindlemarch"),
            "\"/opt/Brindle March/brindlemarch\" '-a-file=\"%1\" -wid=\"%2\"'");
  EXPECT_EQ(registration_import_command("/p/brindlemarch"),
            "\"/p/brindlemarch\" '-a-datafile=\"%1\" -user=\"%2\" -replyfile=\"%3\" -flags=\"%4\" -wid=\"%5\"'");
}

TEST_F(Registration, FirstStartWritesSecondFindsItInPlace) {
  EXPECT_EQ(registration_check(), RegistrationResult::kRegWritten);
  EXPECT_EQ(boxes, std::vector<std::string>{"The software has been registered. Thank you"});
  std::string program = ctx / "brindlemarch";
  struct Case {
    RegRoot root;
    // Both roots are read for the extension, because the file type must be found under ClassesRoot
    // and under SOFTWARE\Classes of LocalMachine alike.
    std::string key, name, value;
  } cases[] = {
      {RegRoot::ClassesRoot, ".brindlemarch", "", "Brindlemarch.Document"},
      {RegRoot::ClassesRoot, ".brindlemarch", "Content Type", "application/Brindlemarch"},
      {RegRoot::ClassesRoot, "Brindlemarch.Document\\Shell\\Open\\Command", "", registration_open_command(program)},
      {RegRoot::ClassesRoot, "Brindlemarch.Document\\Shell\\Import\\Command", "", registration_import_command(program)},
      {RegRoot::ClassesRoot, "Mime\\Database\\Content Type\\application/Brindlemarch", "Extension", ".brindlemarch"},
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\.brindlemarch", "", "Brindlemarch.Document"},
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\.brindlemarch", "Content Type", "application/Brindlemarch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.name);
    EXPECT_EQ(get(c.root, c.key, c.name), c.value);
  }
  // The desktop learns the type and who opens it.
  EXPECT_TRUE(bmtest::file_exists(home / ".local/share/mime/packages/brindlemarch.xml"));
  std::string desktop = bmtest::read_file(home / ".local/share/applications/brindlemarch.desktop");
  EXPECT_NE(desktop.find("MimeType=application/Brindlemarch;"), std::string::npos);
  EXPECT_NE(desktop.find(program + " %f"), std::string::npos);

  // Emptied first, so that the box of the first start can't hide whether the second one shows any.
  boxes.clear();
  EXPECT_EQ(registration_check(), RegistrationResult::kRegInPlace);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Registration, OtherFolderIsRewrittenImportOnlyIsLeftAlone) {
  // The rest changes single values of a complete registration, so the test stops here if none was
  // written.
  ASSERT_EQ(registration_check(), RegistrationResult::kRegWritten);
  // A copy of the program elsewhere registered itself.
  platform::reg_set(RegRoot::ClassesRoot, "Brindlemarch.Document\\Shell\\Open\\Command", "",
                    registration_open_command("/elsewhere/brindlemarch"));
  boxes.clear();
  EXPECT_EQ(registration_check(), RegistrationResult::kRegWritten);
  EXPECT_EQ(boxes, std::vector<std::string>{"The software has been registered. Thank you"});
  EXPECT_EQ(get(RegRoot::ClassesRoot, "Brindlemarch.Document\\Shell\\Open\\Command"),
            registration_open_command(ctx / "brindlemarch"));

  // Only the import command differs: not compared, not rewritten.
  platform::reg_set(RegRoot::ClassesRoot, "Brindlemarch.Document\\Shell\\Import\\Command", "", "old import");
  boxes.clear();
  EXPECT_EQ(registration_check(), RegistrationResult::kRegInPlace);
  EXPECT_TRUE(boxes.empty());
  // The old text survives because an open command that matches is enough for kRegInPlace. A change
  // to the import command alone therefore doesn't reach users who are already registered.
  EXPECT_EQ(get(RegRoot::ClassesRoot, "Brindlemarch.Document\\Shell\\Import\\Command"), "old import");

  // Another content type is a difference.
  platform::reg_set(RegRoot::ClassesRoot, ".brindlemarch", "Content Type", "text/xml");
  EXPECT_EQ(registration_check(), RegistrationResult::kRegWritten);
}

TEST_F(Registration, FailuresShowTheirMessages) {
  // No program file of that name in the program folder.
  unlink((ctx / "brindlemarch").c_str());
  EXPECT_EQ(registration_check(), RegistrationResult::kRegFailed);
  EXPECT_EQ(boxes, std::vector<std::string>{"Sorry, the software could not be registered."});
  // The failed check must leave no registry file behind.
  EXPECT_FALSE(bmtest::file_exists(platform::reg_file_path()));

  // A store that cannot be written: the verification finds the file type missing.
  bmtest::write_file(ctx / "brindlemarch", "program");
  // A plain file where the .config folder belongs keeps the registry file from being created below
  // it.
  bmtest::write_file(home / ".config", "not a folder");
  boxes.clear();
  EXPECT_EQ(registration_check(), RegistrationResult::kRegFailed);
  // Exactly one box is expected, naming the key that was not found; the spelling is part of the
  // compared text.
  EXPECT_EQ(boxes, std::vector<std::string>{"HKEY_CLASSES_ROOT\\.brindlemarch could not be registred"});
}
