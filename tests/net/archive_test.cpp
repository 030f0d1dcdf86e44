// Archive operations: handles, unpacking under the target name, failures.
#include "net/archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

using namespace net;

namespace {

std::string fixture(const std::string& name) { return std::string(BM_TEST_DATA) + "/job/zip/" + name; }

// Result 0 means unpacked, 2 that the archive or the target gave no file. Each case has its own
// context and folder, so the files counted come from one unpacking.
TEST(Archive, UnpackWritesEveryMemberUnderTheTargetName) {
  struct Case {
    const char* archive;
    int options;
    const char* target;
    int result;
    const char* written;  // file expected in the folder, or ""
    const char* content;  // its start
  };
  const Case cases[] = {
      {"one.zip", kArcOptionRename, "p_doc.pdf", 0, "p_doc.pdf", "%PDF-1.4 zipped payload"},
      // two members under one name: the last one wins
      {"two.zip", kArcOptionRename, "f_x.txt", 0, "f_x.txt", "second member"},
      // the target is a path: only its file part names the output, inside the folder
      {"one.zip", kArcOptionRename, "/elsewhere/../deep/p_y.pdf", 0, "p_y.pdf", "%PDF"},
      {"one.zip", kArcOptionRename, "", 2, "", ""},
      {"one.zip", 0, "", 0, "inner name.pdf", "%PDF"},
      {"empty.zip", kArcOptionRename, "p_e.pdf", 2, "", ""},
      {"corrupt.zip", kArcOptionRename, "p_c.pdf", 2, "", ""},
      {"missing.zip", kArcOptionRename, "p_m.pdf", 2, "", ""},
      // member names with folders or ".." never leave the folder
      {"traversal.zip", 0, "", 0, "escape.txt", "escaped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.archive) + " -> " + c.target);
    bmtest::ScopedContext ctx;
    std::string folder = ctx / "out/";
    bmtest::make_dirs(folder);
    int h = arc_create(0, fixture(c.archive), kArcUnpackOnly, 0, "");
    ASSERT_GT(h, 0);
    // A size limit of 0 at creation is replaced by 100000; a limit such as 5 is kept, as the
    // handle test shows.
    EXPECT_EQ(arc_find(h)->size_limit, 100000);
    EXPECT_EQ(arc_unpack(h, c.options, 0, "*.*", folder, c.target), c.result);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
      (void)e;
      ++files;
    }
    if (*c.written) {
      EXPECT_EQ(files, 1);
      // rfind with start 0 can match only at the very beginning, so this is a prefix test.
      EXPECT_EQ(bmtest::read_file(folder + c.written).rfind(c.content, 0), 0u);
    } else {
      EXPECT_EQ(files, 0);
    }
    // Beside out/ is where a followed ".." in the member name would have put escape.txt.
    EXPECT_FALSE(bmtest::file_exists(ctx / "escape.txt"));
  }
}

// Handles start at 1, so 0 can mean that creation failed. Unpacking answers 1 for a handle that
// names no archive, be it 7, never given out, or the 0 of a failed creation.
TEST(Archive, HandlesAndMissingLibrary) {
  bmtest::ScopedContext ctx;
  EXPECT_EQ(arc_unpack(7, kArcOptionRename, 0, "*.*", ctx.dir(), "x"), 1);
  int a = arc_create(0, fixture("one.zip"), kArcUnpackOnly, 5, "");
  int b = arc_create(0, fixture("one.zip"), kArcUnpackOnly, 0, "");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(arc_find(a)->size_limit, 5);
  EXPECT_EQ(arc_find(a)->tag, kArchiveTag);

  arc_simulate_missing_unpacker(true);
  EXPECT_EQ(arc_create(0, fixture("one.zip"), kArcUnpackOnly, 0, ""), 0);
  EXPECT_EQ(arc_unpack(0, kArcOptionRename, 0, "*.*", ctx.dir(), "x.pdf"), 1);
  arc_simulate_missing_unpacker(false);

  arc_close_all();
  EXPECT_EQ(arc_count(), 0);
  EXPECT_EQ(arc_find(a), nullptr);
}

TEST(Archive, TheLibraryStateIsTheContexts) {
  {
    // The block ends this context before the next one is made, which is what clears the state.
    bmtest::ScopedContext ctx;
    EXPECT_EQ(arc_unpack_library_state(), ArchiveLibraryState::NotTried);
    arc_load_libraries();
    EXPECT_EQ(arc_unpack_library_state(), ArchiveLibraryState::Loaded);
    EXPECT_EQ(arc_pack_library_state(), ArchiveLibraryState::Loaded);
    // The pretence overrides a library that is already loaded.
    arc_simulate_missing_unpacker(true);
    EXPECT_EQ(arc_unpack_library_state(), ArchiveLibraryState::Unavailable);
  }
  // a released context forgets both the state and the pretence
  bmtest::ScopedContext ctx;
  EXPECT_EQ(arc_unpack_library_state(), ArchiveLibraryState::NotTried);
  // Creating a handle loads the library by itself; arc_load_libraries() need not come first.
  EXPECT_GT(arc_create(0, fixture("one.zip"), kArcUnpackOnly, 0, ""), 0);
  EXPECT_EQ(arc_unpack_library_state(), ArchiveLibraryState::Loaded);
}

// No handle is closed, so the last number equals the count only if the numbers run up without a
// gap. A full table makes creation return 0 and leaves the count as it was.
TEST(Archive, HandlesRunFromOneTo32760) {
  bmtest::ScopedContext ctx;
  int last = 0;
  for (int i = 0; i < kArchiveHandleWrap; ++i) last = arc_create(0, fixture("one.zip"), kArcUnpackOnly, 0, "");
  EXPECT_EQ(last, kArchiveHandleWrap);
  // every number in use: no record can be had
  EXPECT_EQ(arc_create(0, fixture("one.zip"), kArcUnpackOnly, 0, ""), 0);
  EXPECT_EQ(arc_count(), kArchiveHandleWrap);
}

TEST(Archive, FilterSelectsMembers) {
  bmtest::ScopedContext ctx;
  int h = arc_create(0, fixture("two.zip"), kArcUnpackOnly, 0, "");
  // Option 0 keeps the members' own names, so a.txt without b.txt shows which ones "a*" let
  // through.
  EXPECT_EQ(arc_unpack(h, 0, 0, "a*", ctx.dir(), ""), 0);
  EXPECT_TRUE(bmtest::file_exists(ctx / "a.txt"));
  EXPECT_FALSE(bmtest::file_exists(ctx / "b.txt"));
}

}  // namespace
