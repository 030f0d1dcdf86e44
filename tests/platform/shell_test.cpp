// Shell verbs: the registry store first, the built-in commands otherwise.
#include "platform/shell.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/platform/registry_env.h"

using platform::RegRoot;

// Seeds a private store with file types and verbs, then looks extensions up through shell_verb and
// compares the type, command, DDE fields and the built_in flag. The first test covers what the
// store holds, what falls back to a built-in command and what has neither. The second gives names
// and commands longer than the lookup keeps and checks where they are cut.
TEST(ShellVerb, RegistryFirstThenBuiltIns) {
  bmtest::PrivateXdg home;
  // An ASSERT inside a lambda leaves only the lambda: a failed write fails the test, but the
  // lookups below still run.
  auto set = [](const std::string& key, const std::string& value) {
    ASSERT_TRUE(platform::reg_set(RegRoot::ClassesRoot, key, "", value));
  };
  set(".pdf", "Viewer.Document");
  set("Viewer.Document\\shell\\open\\command", "\"/opt/viewer\" \"%1\"");
  set("Viewer.Document\\shell\\print\\ddeexec", "[print(\"%1\")]");
  set("Viewer.Document\\shell\\print\\ddeexec\\Application", "Viewer");
  set("Viewer.Document\\shell\\print\\ddeexec\\Topic", "System");
  set("Viewer.Document\\shell\\print\\command", "\"/opt/viewer\" /p");
  set(".txt", "txtfile");

  // A type in the store does not rule out a built-in: "printto" has no key under Viewer.Document
  // and still gets the lp command. "printtoXX" has neither, so its command is empty and built_in
  // is false.
  struct Case {
    const char* ext;
    const char* verb;
    const char* type;
    const char* command;
    const char* ddeexec;
    bool built_in;
  } cases[] = {
      {".pdf", "open", "Viewer.Document", "\"/opt/viewer\" \"%1\"", "", false},
      {".pdf", "print", "Viewer.Document", "\"/opt/viewer\" /p", "[print(\"%1\")]", false},
      {".pdf", "printto", "Viewer.Document", "lp -d \"%2\" \"%1\"", "", true},
      {".pdf", "printtoXX", "Viewer.Document", "", "", false},
      {".txt", "OPEN", "txtfile", "xdg-open \"%1\"", "", true},
      {".none", "print", "", "lp \"%1\"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + c.verb);
    platform::ShellVerb v = platform::shell_verb(c.ext, c.verb);
    EXPECT_EQ(v.file_type, c.type);
    EXPECT_EQ(v.command, c.command);
    EXPECT_EQ(v.ddeexec, c.ddeexec);
    EXPECT_EQ(v.built_in, c.built_in);
  }
  platform::ShellVerb p = platform::shell_verb(".pdf", "print");
  EXPECT_EQ(p.application, "Viewer");
  EXPECT_EQ(p.topic, "System");
  // The registered lookup stops at the store, where txtfile has no open command, so no xdg-open
  // appears here.
  EXPECT_EQ(platform::shell_registered_verb(".txt", "open").command, "");
}

TEST(ShellVerb, LongTypeAndCommandAreCut) {
  bmtest::PrivateXdg home;
  std::string type(90, 'T');
  ASSERT_TRUE(platform::reg_set(RegRoot::ClassesRoot, ".long", "", type));
  // The type is cut at 80, the verb key at 79 characters in all.
  std::string key = (type.substr(0, 80) + "\\shell\\open").substr(0, 79) + "\\command";
  // The 80 letters and the 11 of "\shell\open" make 91, so the cut at 79 leaves nothing but T
  // before "\command".
  ASSERT_TRUE(platform::reg_set(RegRoot::ClassesRoot, key, "", std::string(300, 'c')));
  platform::ShellVerb v = platform::shell_verb(".long", "open");
  EXPECT_EQ(v.file_type.size(), 80u);
  EXPECT_EQ(v.command, std::string(255, 'c'));
}
