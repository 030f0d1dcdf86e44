// Folders: the XDG documents folder, the configuration home, the program file.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"
#include "tests/support/test_support.h"

namespace {
// Sets or removes a variable for the length of a scope and puts the former state back at its end.
// Objects for the same variable must end in reverse order of their making, as nested scopes do.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // getenv points into the environment, which the calls below change, so the old value is copied
    // first.
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // A variable that was not set is removed again and not left as an empty one; had_ keeps the
    // two apart.
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};
}  // namespace

TEST(Paths, DocumentsFolderFromUserDirs) {
  struct Case {
    const char* what;
    std::string user_dirs;  // empty: no file
    std::string want;       // relative to HOME unless it starts with "/"
  };
  // The rules behind the rows: a trailing slash is dropped, a value that is only the home folder
  // or a relative path counts as not given, and whatever is not given ends in "Documents".
  const Case cases[] = {
      {"no file", "", "Documents"},
      {"home relative", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokument\"\n",
       "Dokument"},
      {"blank in name", "XDG_DOCUMENTS_DIR=\"$HOME/My Docs/\"\n", "My Docs"},
      {"nested, made with its parents", "XDG_DOCUMENTS_DIR=\"$HOME/a/b/Docs\"\n", "a/b/Docs"},
      {"absolute", "XDG_DOCUMENTS_DIR=\"@/abs docs\"\n", "@/abs docs"},
      {"home itself is unset", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "Documents"},
      {"relative is ignored", "XDG_DOCUMENTS_DIR=\"docs\"\n", "Documents"},
      {"other keys only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Documents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row has its own empty home, so no folder or settings file carries over. The variables
    // are declared after it and so are restored before the folder goes.
    bmtest::TempDir home;
    ScopedEnv h("HOME", home.path().c_str());
    ScopedEnv x("XDG_CONFIG_HOME", nullptr);
    std::string dirs = c.user_dirs;
    // "@" stands for the test's own folder in absolute entries.
    for (size_t p; (p = dirs.find('@')) != std::string::npos;) dirs.replace(p, 1, home.path());
    if (!dirs.empty()) {
      bmtest::make_dirs(home / ".config");
      bmtest::write_file(home / ".config/user-dirs.dirs", dirs);
    }
    // A wanted path that starts with "@" turns into the test folder plus the rest, so "@/abs docs"
    // ends in "/abs docs"; others are taken below the home folder.
    std::string want = c.want[0] == '@' ? home.path() + c.want.substr(1) : home / c.want;
    EXPECT_EQ(platform::documents_folder(), want);
    EXPECT_TRUE(platform::folder_exists(want));  // made when missing
  }
}

TEST(Paths, ConfigHomeAndMissingHome) {
  bmtest::TempDir home;
  ScopedEnv h("HOME", home.path().c_str());
  {
    ScopedEnv x("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(platform::config_home(), home / ".config");
  }
  {
    // The braces end this setting before the next block makes its own, so each block starts from
    // the outer state.
    ScopedEnv x("XDG_CONFIG_HOME", (home / "cfg").c_str());
    EXPECT_EQ(platform::config_home(), home / "cfg");
    bmtest::make_dirs(home / "cfg");
    // Shows that user-dirs.dirs is looked up in the configured folder, while $HOME inside it still
    // means the home folder.
    bmtest::write_file(home / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/D\"\n");
    EXPECT_EQ(platform::documents_folder(), home / "D");
  }
  {
    ScopedEnv x("XDG_CONFIG_HOME", "relative/cfg");  // not absolute: ignored
    EXPECT_EQ(platform::config_home(), home / ".config");
  }
  // Hides the HOME set at the top of the test. It is destroyed first, bringing back the test
  // folder, and then h restores the real one. Without a home the answer is an empty string.
  ScopedEnv none("HOME", nullptr);
  EXPECT_EQ(platform::documents_folder(), "");
}

TEST(Paths, ProgramFileAndFolders) {
  char exe[4096] = {0};
  // readlink adds no terminating zero; the zeroed buffer and the size less one make sure there is
  // one.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string want = exe;
  // program_file gives at most 255 bytes, so a longer path is expected to be cut there.
  if (want.size() > 255) want.resize(255);
  EXPECT_EQ(platform::program_file(), want);

  bmtest::TempDir dir;
  EXPECT_TRUE(platform::make_folder(dir / "a"));
  EXPECT_TRUE(platform::make_folder(dir / "a"));     // already there
  EXPECT_FALSE(platform::make_folder(dir / "x/y"));  // parents are not made
  EXPECT_FALSE(platform::make_folder(""));
  EXPECT_TRUE(platform::folder_exists(dir / "a"));
  bmtest::write_file(dir / "f", "x");
  EXPECT_FALSE(platform::folder_exists(dir / "f"));

  ScopedEnv r("XDG_RUNTIME_DIR", dir.path().c_str());
  EXPECT_EQ(platform::runtime_dir(), dir.path());
}

TEST(Paths, RuntimeFolderWithoutXdgIsPrivate) {
  ScopedEnv r("XDG_RUNTIME_DIR", nullptr);
  std::string d = platform::runtime_dir();
  ASSERT_FALSE(d.empty());
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link to a folder would fail the folder check
  // below.
  ASSERT_EQ(lstat(d.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, getuid());
  // 077 picks the rights of group and others: 0700 & 077 is 0, whereas 0750 would leave 050.
  EXPECT_EQ(st.st_mode & 077, 0u) << "nobody else may enter it";
  EXPECT_EQ(platform::runtime_dir(), d);  // the same folder on every call
}

TEST(Files, UnsharedOpensAndSameFile) {
  bmtest::TempDir dir;
  std::string p = dir / "held";
  bmtest::write_file(p, "keep");
  using platform::FileAccess;
  using platform::FileCreation;
  int fd = platform::file_open_unshared(p, FileAccess::ReadWrite, FileCreation::OpenExisting);
  ASSERT_GE(fd, 0);
  // A second opener is refused at once, and a refused truncating open leaves the content.
  EXPECT_EQ(platform::file_open_unshared(p, FileAccess::Write, FileCreation::CreateAlways), -1);
  EXPECT_EQ(bmtest::read_file(p), "keep");
  platform::file_close(fd);
  // With the first descriptor closed the same call succeeds, and now it does empty the file: the
  // size drops from 4 to 0.
  fd = platform::file_open_unshared(p, FileAccess::Write, FileCreation::CreateAlways);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(platform::file_size(fd), 0);
  platform::file_close(fd);
  EXPECT_EQ(platform::file_open_unshared(dir / "none", FileAccess::Read, FileCreation::OpenExisting), -1);
  // An empty name fails even with OpenAlways, which would otherwise create what is missing.
  EXPECT_EQ(platform::file_open_unshared("", FileAccess::Read, FileCreation::OpenAlways), -1);

  EXPECT_TRUE(platform::file_same(p, dir.path() + "/./held"));
  EXPECT_FALSE(platform::file_same(p, dir / "none"));
  // The same content under another name is still another file: it is identity that counts, not
  // equal bytes.
  bmtest::write_file(dir / "other", "keep");
  EXPECT_FALSE(platform::file_same(p, dir / "other"));
}
