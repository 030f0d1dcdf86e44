// Logical directories: the setter with its prefixes and bounds, the path routines, and the
// start-up layout of the data directory.
#include "app/logical_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/context.h"
#include "tests/support/test_support.h"

using namespace core;

namespace {
// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  // A null value removes the variable for the length of the test, which is not the same as setting
  // it to an empty text.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // no longer hold it after setenv or unsetenv.
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Locals are destroyed in reverse order, so a context declared after this object is gone before
  // the variable gets its old value back.
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  // Keeps a variable that was unset apart from one that was set to an empty text; old_ is empty in
  // both cases.
  bool had_ = false;
};

// A missing path makes stat fail and counts as no folder; a symbolic link is followed to its
// target.
bool is_folder(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

TEST(LogicalDirs, ResolvePrefixesAndDefaults) {
  bmtest::ScopedContext ctx;
  // Given without a closing slash; the setter adds it, so "MFD:pdfinit.pdf" becomes
  // "/opt/brindlemarch/" + "pdfinit.pdf".
  ASSERT_EQ(ld_set(LogicalDir::kDirMFD, "/opt/brindlemarch"), 0);
  ASSERT_EQ(ld_set(LogicalDir::kDirBMP, "/srv/pictures\\"), 0);
  const std::string dat = ctx.dir() + "/";
  struct Case {
    std::string path;
    int default_index;
    std::string want;
  };
  const Case cases[] = {
      {"paper.t", ld_index(LogicalDir::kDirDAT), dat + "paper.t"},  // bare name into "DAT:"
      {"MFD:pdfinit.pdf", ld_index(LogicalDir::kDirDAT), "/opt/brindlemarch/pdfinit.pdf"},
      {"mfd:pdfinit.pdf", ld_index(LogicalDir::kDirDAT), "/opt/brindlemarch/pdfinit.pdf"},  // prefix case
      {"MfD:x", ld_index(LogicalDir::kDirDAT), "/opt/brindlemarch/x"},
      {"CWD:job.xml", ld_index(LogicalDir::kDirDAT), "./job.xml"},
      {"cwd:job.xml", ld_index(LogicalDir::kDirDAT), "./job.xml"},
      {"logo.bmp", ld_index(LogicalDir::kDirBMP), "/srv/pictures/logo.bmp"},  // backslash stored as slash
      {"logo.bmp", kNoDefaultDir, "logo.bmp"},                                // no default folder
      {"logo.bmp", 14, "logo.bmp"},
      {"/abs/dir/file.txt", ld_index(LogicalDir::kDirDAT), "/abs/dir/file.txt"},
      {"sub\\dir\\file.txt", ld_index(LogicalDir::kDirDAT), "sub/dir/file.txt"},  // backslashes become slashes
      {"MFD:sub/file.txt", ld_index(LogicalDir::kDirDAT), "MFD:sub/file.txt"},    // prefix not directly before the name
      {"XYZ:file", ld_index(LogicalDir::kDirDAT), "XYZ:file"},                    // unknown prefix unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " default " + std::to_string(c.default_index));
    // An index outside the table, such as 14, acts like kNoDefaultDir here: the bare name comes
    // back unchanged instead of raising an error.
    EXPECT_EQ(path_resolve(c.path, c.default_index), c.want);
  }
  EXPECT_EQ(path_resolve_folder_file("MFD:a.t"), "/opt/brindlemarch/a.t");
  EXPECT_EQ(path_resolve_folder_file("a.t"), "a.t");  // no default folder
  EXPECT_EQ(ld_resolve_prefix("mdd:"), dat);
  EXPECT_EQ(ld_resolve_prefix("CWD:"), "./");
  EXPECT_EQ(ld_resolve_prefix("MDD:x"), "MDD:x");  // only the whole text is a prefix
}

TEST(LogicalDirs, SetterPrefixesSlashesAndCode601) {
  bmtest::ScopedContext ctx;
  ASSERT_EQ(ld_set(LogicalDir::kDirMFD, "/opt/bm"), 0);
  EXPECT_EQ(ld_get(LogicalDir::kDirMFD), "/opt/bm/");

  // A value may itself start with a prefix, which is replaced when it is stored: "MFD:bin" gives
  // "/opt/bm/" + "bin" + "/". MFD therefore has to be set first.
  EXPECT_EQ(ld_set(LogicalDir::kDirPRG, "MFD:bin"), 0);
  EXPECT_EQ(ld_get(LogicalDir::kDirPRG), "/opt/bm/bin/");
  EXPECT_EQ(ld_set(LogicalDir::kDirETC, "mfd:"), 0);
  EXPECT_EQ(ld_get(LogicalDir::kDirETC), "/opt/bm/");
  EXPECT_EQ(ld_set(LogicalDir::kDirTMP, "CWD:tmp"), 0);
  EXPECT_EQ(ld_get(LogicalDir::kDirTMP), "./tmp/");

  // Starts at a value other than 0, so the check below shows that the getter wrote the code on
  // success too.
  int code = -1;
  EXPECT_EQ(ld_get(ld_index(LogicalDir::kDirMDX), &code), ctx.dir() + "/");
  EXPECT_EQ(code, 0);

  struct Case {
    int index;
    std::string value;
  };
  // Valid indexes run from 0 to 13, so 14 and -1 lie just outside. The third value has 1 + 255 =
  // 256 characters, one over the bound of 255.
  const Case bad[] = {
      {14, "/x"}, {-1, "/x"}, {ld_index(LogicalDir::kDirUSR), "/" + std::string(255, 'u')},  // 256 characters
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.index);
    // The old value is read only for an index in range; a refused set must leave that directory as
    // it was, not cut or emptied.
    std::string before = c.index >= 0 && c.index < 14 ? ld_get(c.index) : "";
    EXPECT_EQ(ld_set(c.index, c.value), kDirIndexError);
    if (c.index >= 0 && c.index < 14) {
      EXPECT_EQ(ld_get(c.index), before);
    }
  }
  // Cleared first, so that the error code can only come from the next call.
  code = 0;
  EXPECT_EQ(ld_get(14, &code), "");
  EXPECT_EQ(code, kDirIndexError);

  // 254 characters get their closing slash; 255 stay as they are and still fit.
  std::string p254 = "/" + std::string(253, 'a');
  // 254 characters plus the slash make 255, exactly the bound.
  EXPECT_EQ(ld_set(LogicalDir::kDirUP1, p254), 0);
  EXPECT_EQ(ld_get(LogicalDir::kDirUP1), p254 + "/");
  std::string p255 = "/" + std::string(254, 'a');
  // A stored directory can thus lack its closing slash: at 255 characters the value is accepted,
  // but there is no room to add one.
  EXPECT_EQ(ld_set(LogicalDir::kDirUP2, p255), 0);
  EXPECT_EQ(ld_get(LogicalDir::kDirUP2), p255);
}

TEST(LogicalDirs, ProgramFolderCarriesDataDirWithoutDocumentsFolder) {
  bmtest::ScopedContext ctx;
  app().documents_folder_flag = 1;
  ASSERT_EQ(ld_set(LogicalDir::kDirMFD, "/opt/one"), 0);
  EXPECT_EQ(ld_get(LogicalDir::kDirMDD), ctx.dir() + "/");
  // The flag is consulted on each set of MFD, not once at start-up: with 1 the data directories
  // stayed put, with 0 the same call moves MDD and MDX along.
  app().documents_folder_flag = 0;
  ASSERT_EQ(ld_set(LogicalDir::kDirMFD, "/opt/two"), 0);
  EXPECT_EQ(ld_get(LogicalDir::kDirMDD), "/opt/two/");
  EXPECT_EQ(ld_get(LogicalDir::kDirMDX), "/opt/two/");
}

TEST(PathParts, DirectoryFileBaseExtension) {
  struct Case {
    std::string path, dir, file, base, ext;
  };
  // The directory part keeps its closing separator and the extension its dot, so base + ext gives
  // the file part again: "c.tab" + ".xml" is "c.tab.xml". The last dot decides, and a drive or
  // prefix colon separates like a slash.
  const Case cases[] = {
      {"DAT:users.t", "DAT:", "users.t", "users", ".t"},
      {"/a/b/c.tab.xml", "/a/b/", "c.tab.xml", "c.tab", ".xml"},
      {"a\\b\\c.txt", "a/b/", "c.txt", "c", ".txt"},
      {"/a/b/", "/a/b/", "", "", ""},              // ends in a separator
      {"/a.d/file", "/a.d/", "file", "file", ""},  // only dot in a folder name
      {"name", "", "name", "name", ""},
      {".hidden", "", ".hidden", "", ".hidden"},
      {"C:x.pdf", "C:", "x.pdf", "x", ".pdf"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(path_dir_part(c.path), c.dir);
    EXPECT_EQ(path_file_part(c.path), c.file);
    EXPECT_EQ(path_base_name(c.path), c.base);
    EXPECT_EQ(path_extension(c.path), c.ext);
  }
}

TEST(LogicalDirs, StartupLayoutPutsDataUnderDocuments) {
  // Declared first so that the folder outlives the HOME setting that points to it.
  bmtest::TempDir home;
  ScopedEnv h("HOME", home.path().c_str());
  // Without this variable the XDG default is .config below HOME, here inside the temporary home,
  // so settings of the account running the test stay out of play.
  ScopedEnv x("XDG_CONFIG_HOME", nullptr);
  bmtest::ScopedContext ctx;
  ld_setup_startup();

  const std::string data = home.path() + "/Documents/Brindlemarch/";
  EXPECT_TRUE(is_folder(data));
  EXPECT_EQ(app().product_name, "Brindlemarch");
  EXPECT_EQ(app().documents_folder_flag, 1);

  char exe[4096] = {0};
  // readlink writes no terminating zero; the zeroed buffer and the byte held back supply it, even
  // for a path that fills the rest.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  // path_dir_part keeps the closing slash, so the text compares directly with what ld_get returns.
  std::string program_folder = path_dir_part(exe);

  for (LogicalDir i :
       {LogicalDir::kDirDAT, LogicalDir::kDirSHA, LogicalDir::kDirUSR, LogicalDir::kDirEXT, LogicalDir::kDirTMP,
        LogicalDir::kDirUP1, LogicalDir::kDirUP2, LogicalDir::kDirMDD, LogicalDir::kDirMDX}) {
    SCOPED_TRACE(ld_index(i));
    EXPECT_EQ(ld_get(i), data);
  }
  for (LogicalDir i : {LogicalDir::kDirPRG, LogicalDir::kDirMFD, LogicalDir::kDirBIN, LogicalDir::kDirETC}) {
    SCOPED_TRACE(ld_index(i));
    EXPECT_EQ(ld_get(i), program_folder);
  }
  // The pictures a job brings stay in the data directory; the program folder is not written.
  EXPECT_EQ(ld_get(LogicalDir::kDirBMP), data + "pictures/");
  // Called without an index, path_resolve still places a bare name in the data directory, whereas
  // path_resolve_folder_file leaves such a name alone.
  EXPECT_EQ(path_resolve("users.t"), data + "users.t");
  // Only its owner may enter the data directory.
  struct stat st;
  ASSERT_EQ(stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(LogicalDirs, StartupWithoutDocumentsFolderUsesProgramFolder) {
  ScopedEnv h("HOME", nullptr);
  bmtest::ScopedContext ctx;
  ld_setup_startup();
  std::string mfd = ld_get(LogicalDir::kDirMFD);
  // Stops here if start-up set nothing, since the comparisons below would also hold between empty
  // texts.
  ASSERT_FALSE(mfd.empty());
  EXPECT_EQ(ld_get(LogicalDir::kDirMDD), mfd);
  EXPECT_EQ(ld_get(LogicalDir::kDirMDX), mfd);
  EXPECT_EQ(ld_get(LogicalDir::kDirDAT), mfd);
}

TEST(LogicalDirs, StartupWithOverlongDocumentsFolderUsesProgramFolder) {
  bmtest::TempDir home;
  std::string deep = home.path();
  while (deep.size() < 260) deep += "/" + std::string(40, 'd');
  // The folder really exists, so its length is what rules it out. Each step adds 41 characters
  // until there are at least 260, past the bound of 255, while each 40-character name stays
  // acceptable to the file system.
  bmtest::make_dirs(deep);
  ScopedEnv h("HOME", deep.c_str());
  ScopedEnv x("XDG_CONFIG_HOME", nullptr);
  bmtest::ScopedContext ctx;
  ld_setup_startup();
  std::string mfd = ld_get(LogicalDir::kDirMFD);
  ASSERT_FALSE(mfd.empty());
  EXPECT_EQ(ld_get(LogicalDir::kDirMDD), mfd);
  EXPECT_EQ(ld_get(LogicalDir::kDirDAT), mfd);
}
