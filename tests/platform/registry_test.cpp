// The registry store and the desktop file-type records.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/process.h"
#include "tests/platform/registry_env.h"

using platform::RegRoot;

TEST(Registry, ValuesSurviveAnyBytesAndKeysCompareWithoutCase) {
  bmtest::PrivateXdg home;
  struct Case {
    RegRoot root;
    std::string key, name, value;
  } cases[] = {
      {RegRoot::ClassesRoot, ".brindlemarch", "", "Brindlemarch.Document"},
      {RegRoot::ClassesRoot, ".brindlemarch", "Content Type", "application/Brindlemarch"},
      {RegRoot::ClassesRoot, "Brindlemarch.Document\\Shell\\Open\\Command", "", "\"/a b/p\" '-a-file=\"%1\"'"},
      {RegRoot::ClassesRoot, "Mime\\Database\\Content Type\\application/Brindlemarch", "Extension", ".brindlemarch"},
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\.brindlemarch", "", "Brindlemarch.Document"},
      {RegRoot::ClassesRoot, "odd", "tabs", "a\tb\nc\r\\d\\\\e\xe5"},
  };
  // Every value is written before the first is read back, so a later write that damaged an earlier
  // entry would show.
  for (const Case& c : cases) ASSERT_TRUE(platform::reg_set(c.root, c.key, c.name, c.value)) << c.key;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " / " + c.name);
    std::string v;
    ASSERT_TRUE(platform::reg_get(c.root, c.key, c.name, v));
    EXPECT_EQ(v, c.value);
    std::string upper = c.key;
    // The cast keeps toupper defined for bytes above 0x7f where char is signed. Only the key
    // changes case; the value name is passed as it was stored.
    for (char& ch : upper) ch = char(toupper(static_cast<unsigned char>(ch)));
    ASSERT_TRUE(platform::reg_get(c.root, upper, c.name, v));
    EXPECT_EQ(v, c.value);
  }
  // The two roots are apart, and a missing value is missing.
  std::string v;
  // The local machine root does hold the same extension, but under SOFTWARE\Classes, so a hit here
  // would mean that the roots or the key paths had been mixed up.
  EXPECT_FALSE(platform::reg_get(RegRoot::LocalMachine, ".brindlemarch", "", v));
  EXPECT_FALSE(platform::reg_get(RegRoot::ClassesRoot, ".brindlemarch", "Other", v));
  // Overwriting keeps one entry; no temporary file stays behind.
  ASSERT_TRUE(platform::reg_set(RegRoot::ClassesRoot, ".BRINDLEMARCH", "", "X"));
  ASSERT_TRUE(platform::reg_get(RegRoot::ClassesRoot, ".brindlemarch", "", v));
  EXPECT_EQ(v, "X");
  int files = 0;
  // Counting by the prefix "registry" also catches a leftover temporary file named after the
  // store, which would raise the count above two.
  for (auto& e : std::filesystem::directory_iterator(home / ".config/brindlemarch"))
    if (e.path().filename().string().rfind("registry", 0) == 0) ++files;
  EXPECT_EQ(files, 2);  // the store and its lock file
  EXPECT_EQ(bmtest::read_file(platform::reg_file_path()).find("X\n") != std::string::npos, true);
}

TEST(Registry, UnwritableStoreReportsFailure) {
  bmtest::PrivateXdg home;
  // A plain file in the place of .config makes it impossible to create anything below it. Unlike
  // permission bits, this also stops a test that runs as root.
  bmtest::write_file(home / ".config", "a file where the folder should be");
  EXPECT_FALSE(platform::reg_set(RegRoot::ClassesRoot, ".x", "", "y"));
  std::string v;
  EXPECT_FALSE(platform::reg_get(RegRoot::ClassesRoot, ".x", "", v));
}

// The desktop entry's Exec line, taken apart as the desktop does, must give back the
// exact arguments, and run through the real shell it must hand the file on whole.
static std::vector<std::string> desktop_unquote(const std::string& exec) {
  // First of three passes, undone in the reverse order of the quoting. Each backslash pair gives
  // one character here, so four backslashes in the file become two, and the quote rules below turn
  // those two into one.
  std::string s;  // string-value unescape
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size())
      s += exec[++i];
    else
      s += exec[i];
  }
  // Second pass: split at blanks outside double quotes.
  std::vector<std::string> args;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    std::string a;
    // A quoted argument is added even when nothing stands between the quotes, which is how the
    // empty second argument of "plain" comes back.
    if (s[i] == '"') {
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        a += s[i];
      }
      // Steps over the closing quote; otherwise it would be taken as the start of another
      // argument.
      ++i;
    } else {
      for (; i < s.size() && s[i] != ' '; ++i) a += s[i];
    }
    // Third pass, on each argument by itself: a doubled percent sign stands for one, so 100%%
    // gives 100%. A single one stays as it is.
    std::string b;
    for (size_t k = 0; k < a.size(); ++k) {
      b += a[k];
      if (a[k] == '%' && k + 1 < a.size() && a[k + 1] == '%') ++k;
    }
    args.push_back(b);
  }
  return args;
}

TEST(Registry, DesktopExecLineQuotesEveryArgument) {
  struct Case {
    std::vector<std::string> argv;
  } cases[] = {
      {{"sh", "-c", "exec \"$1\" \"-a-file=\\\"$2\\\"\"", "sh", "/opt/brindle march/brindlemarch"}},
      {{"/usr/bin/x", "100%", "back\\slash", "`tick`", "it's"}},
      {{"plain", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    // A round trip rather than a fixed text: the line may be quoted in any way that the three
    // passes above turn back into the same arguments.
    EXPECT_EQ(desktop_unquote(platform::desktop_exec_line(c.argv)), c.argv);
  }
}

TEST(Registry, FileTypeRecordsHandTheFileToTheProgram) {
  bmtest::PrivateXdg home;
  // A recording stand-in for the program prints its arguments.
  std::string program = home / "bin dir/rec";
  bmtest::make_dirs(home / "bin dir");
  bmtest::write_file(program,
                     "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$(dirname \"$0\")/out\"\n");
  // The script has to be executable, because the shell command in t.exec starts it directly with
  // exec.
  chmod(program.c_str(), 0755);
  platform::DesktopFileType t;
  t.mime_type = "application/Brindlemarch";
  t.glob = "*.brindlemarch";
  t.comment = "job";
  t.desktop_name = "brindlemarch.desktop";
  t.app_name = "Brindlemarch";
  t.exec = {"sh", "-c", "exec \"$1\" \"-a-file=\\\"$2\\\"\"", "sh", program};
  bmtest::make_dirs(home / ".config");
  // An association made earlier by someone else, which must still be there after the registration.
  bmtest::write_file(home / ".config/mimeapps.list", "[Added Associations]\ntext/plain=x.desktop\n");
  ASSERT_TRUE(platform::xdg_register_file_type(t));

  std::string xml = bmtest::read_file(home / ".local/share/mime/packages/brindlemarch.xml");
  EXPECT_NE(xml.find("<mime-type type=\"application/Brindlemarch\">"), std::string::npos);
  EXPECT_NE(xml.find("<glob pattern=\"*.brindlemarch\"/>"), std::string::npos);
  std::string mimeapps = bmtest::read_file(home / ".config/mimeapps.list");
  EXPECT_NE(mimeapps.find("text/plain=x.desktop"), std::string::npos);
  EXPECT_NE(mimeapps.find("[Default Applications]\napplication/Brindlemarch=brindlemarch.desktop\n"),
            std::string::npos);

  std::string desktop = bmtest::read_file(home / ".local/share/applications/brindlemarch.desktop");
  EXPECT_NE(desktop.find("MimeType=application/Brindlemarch;\n"), std::string::npos);
  size_t at = desktop.find("Exec=");
  ASSERT_NE(at, std::string::npos);
  // The value starts five characters on, after "Exec=", and ends before the line break.
  std::string exec = desktop.substr(at + 5, desktop.find('\n', at) - at - 5);
  ASSERT_EQ(exec.substr(exec.size() - 3), " %f");
  // The field code %f stands for the file and is cut off with its blank, leaving just the
  // program's own arguments to compare.
  std::vector<std::string> argv = desktop_unquote(exec.substr(0, exec.size() - 3));
  EXPECT_EQ(argv, t.exec);
  // Takes the place of %f as the desktop would fill it in. The blanks and the apostrophe would
  // split or break the command if any step pasted the name into shell text.
  argv.push_back("/tmp/my jobs/it's a job.brindlemarch");
  // Waiting for the end matters, since the script's output file is read on the next line.
  ASSERT_TRUE(platform::process_start(argv, platform::kStartWait));
  EXPECT_EQ(bmtest::read_file(home / "bin dir/out"), "[-a-file=\"/tmp/my jobs/it's a job.brindlemarch\"]");
}

// The system layers below the user's file: the user's value wins, then the first layer that
// has one; a layer of <R>/etc/xdg tells its tree <R>; writing never touches a layer.
TEST(Registry, SystemLayersBelowTheUsersFile) {
  bmtest::PrivateXdg home;
  const std::string tree = home / "unpacked";
  const std::string first = tree + "/etc/xdg", second = home / "site-conf";
  // Three entries, of which two count: the relative one is skipped, and the slash at the end of
  // the last does not show up in the paths checked below. The variable is among those that home
  // puts back at the end.
  setenv("XDG_CONFIG_DIRS", (first + ":relative/ignored:" + second + "/").c_str(), 1);
  // Writes a layer's store by hand. A line is key, tab, value name, tab, value, with backslashes
  // in the key doubled; an empty value name leaves two tabs side by side.
  auto layer = [](const std::string& dir, const std::string& lines) {
    bmtest::make_dirs(dir + "/brindlemarch");
    bmtest::write_file(dir + "/brindlemarch/registry", lines);
  };
  layer(first, "HKEY_CLASSES_ROOT\\\\.brindlemarch\t\tfrom first\n");
  layer(second,
        "HKEY_CLASSES_ROOT\\\\.brindlemarch\t\tfrom second\n"
        "HKEY_CLASSES_ROOT\\\\.brindlemarch\tContent Type\tsecond type\n"
        "HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Brindlemarch\\\\Upload\tDefaultLogin\tsite\n");
  // The second layer has this same entry, so the first row below shows the user's file winning
  // over it.
  ASSERT_TRUE(platform::reg_set(RegRoot::ClassesRoot, ".brindlemarch", "Content Type", "user type"));

  struct Case {
    RegRoot root;
    std::string key, name, value;
    bool system;
    std::string tree_root;
  } cases[] = {
      {RegRoot::ClassesRoot, ".brindlemarch", "Content Type", "user type", false, ""},  // the user's wins
      {RegRoot::ClassesRoot, ".BRINDLEMARCH", "", "from first", true, tree},            // the first layer next
      {RegRoot::LocalMachine, "software\\brindlemarch\\upload", "DefaultLogin", "site", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " / " + c.name);
    std::string v;
    platform::RegSource from;
    // A marker that must be overwritten: rows without a tree expect an empty text, not what the
    // caller left there.
    from.tree_root = "unchanged";
    ASSERT_TRUE(platform::reg_get(c.root, c.key, c.name, v, &from));
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(from.system, c.system);
    // The first layer lies in <tree>/etc/xdg and so gives <tree>. The folder site-conf has no such
    // ending, so its value is marked as the system's but has no tree.
    EXPECT_EQ(from.tree_root, c.tree_root);
  }
  std::string v;
  EXPECT_FALSE(platform::reg_get(RegRoot::ClassesRoot, ".brindlemarch", "Other", v));
  EXPECT_EQ(platform::reg_system_paths(),
            (std::vector<std::string>{first + "/brindlemarch/registry", second + "/brindlemarch/registry"}));
  // A write goes to the user's file and shadows the layers from then on.
  ASSERT_TRUE(platform::reg_set(RegRoot::ClassesRoot, ".brindlemarch", "", "mine"));
  // Until this write the same read gave "from first".
  ASSERT_TRUE(platform::reg_get(RegRoot::ClassesRoot, ".brindlemarch", "", v));
  EXPECT_EQ(v, "mine");
  EXPECT_EQ(bmtest::read_file(first + "/brindlemarch/registry"), "HKEY_CLASSES_ROOT\\\\.brindlemarch\t\tfrom first\n");
  // Without the variable the one layer is /etc/xdg's.
  unsetenv("XDG_CONFIG_DIRS");
  // Only the path is compared, so the result does not depend on what the machine has installed
  // there.
  EXPECT_EQ(platform::reg_system_paths(), std::vector<std::string>{"/etc/xdg/brindlemarch/registry"});
}
