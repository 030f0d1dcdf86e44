// The file access layer: every open mode, the descriptor reserve, exclusive handles, block
// and line reads, copy, and the character tables.
#include "store/vfh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;

TEST(Vfh, EveryModeOpensAsDesigned) {
  struct Case {
    const char* mode;
    bool exists_before;
    bool opens;
    // 0 is a stream, 1 a system handle; the modes that begin with 'h' give the second.
    int kind;
    std::string written;  // what the test writes after the open ("" writes nothing)
    // Shows whether the open truncates, appends or overwrites. With "hr+" writing "OL" over "old"
    // leaves "OLd", because the position starts at 0 and the rest of the file stays.
    std::string after;    // the file afterwards
  };
  const Case cases[] = {
      {"rb", true, true, 0, "", "old"},       {"rb", false, false, 0, "", ""},
      {"w+b", true, true, 0, "new", "new"},   {"w+t", true, true, 0, "new", "new"},
      {"w+bT", false, true, 0, "tmp", "tmp"}, {"a+", true, true, 0, "+1", "old+1"},
      {"hw", true, true, 1, "", ""},  // truncates
      {"hw", false, true, 1, "x", "x"},       {"hlw+b", true, true, 1, "locked", "locked"},
      {"ha", true, true, 1, "+2", "old+2"},                                      // at the end
      {"ha+", true, true, 1, "+3", "old+3"},  {"ha", false, true, 1, "n", "n"},  // created
      {"hr", false, false, 1, "", ""},                                           // a read mode on a missing file fails
      {"hr+", true, true, 1, "OL", "OLd"},                                       // read and write, no truncation
      {"h", true, true, 1, "", "old"},                                           // none of the letters: read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.exists_before ? " existing" : " missing"));
    bmtest::ScopedContext ctx;
    // Without this the file is missing at the open, which separates the modes that create it from
    // those that fail.
    if (c.exists_before) bmtest::write_file(ctx / "f.dat", "old");
    FileHandle* fh = vfh_open("f.dat", c.mode);
    ASSERT_EQ(fh != nullptr, c.opens);
    if (!fh) {
      // A failed open must leave no trace: no empty file in the folder and the full number of
      // descriptors in reserve.
      EXPECT_FALSE(bmtest::file_exists(ctx / "f.dat"));
      EXPECT_EQ(vfh_reserve_count(), kVfhReserve);
      continue;
    }
    EXPECT_EQ(fh->kind, c.kind);
    // The handle keeps the path as the caller gave it, not the resolved one.
    EXPECT_EQ(fh->path, "f.dat");
    EXPECT_EQ(fh->mode, c.mode);
    EXPECT_GE(fh->descriptor, 0);
    if (!c.written.empty()) {
      // The result is 1 for success, not the number of bytes written.
      EXPECT_EQ(vfh_write(fh, c.written.data(), c.written.size()), 1);
    }
    // Written data may still sit in the stream's buffer, so the file is compared only after the
    // close.
    vfh_close(fh);
    EXPECT_EQ(bmtest::read_file(ctx / "f.dat"), c.after);
  }
}

TEST(Vfh, ReservePoolAccounting) {
  bmtest::ScopedContext ctx;
  EXPECT_EQ(vfh_reserve_count(), 10);
  bmtest::write_file(ctx / "a.txt", "a");

  // Failing opens leave the pool as it was; an empty path does not even try.
  EXPECT_EQ(vfh_open("", "rb"), nullptr);
  EXPECT_EQ(vfh_open("", "hw"), nullptr);
  EXPECT_EQ(vfh_open("missing.txt", "rb"), nullptr);
  EXPECT_EQ(vfh_open("missing.txt", "hr"), nullptr);
  EXPECT_EQ(vfh_reserve_count(), 10);
  EXPECT_EQ(vfh_open_count(), 0);

  // Each open handle, stream or system handle alike, takes one from the reserve, and its close
  // gives one back: 10, 8 with both open, 9, then 10 again.
  FileHandle* a = vfh_open("a.txt", "rb");
  FileHandle* b = vfh_open("b.txt", "hw");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(vfh_reserve_count(), 8);
  EXPECT_EQ(vfh_open_count(), 2);
  vfh_close(a);
  EXPECT_EQ(vfh_reserve_count(), 9);
  vfh_close(b);
  EXPECT_EQ(vfh_reserve_count(), 10);
  EXPECT_EQ(vfh_open_count(), 0);

  // Release and reserve by hand, as the direct openers of tables do; both stop at the bounds.
  vfh_release();
  // The names read from the pool's side: vfh_release gives a descriptor out and lowers the count,
  // vfh_reserve takes one back and raises it.
  EXPECT_EQ(vfh_reserve_count(), 9);
  vfh_reserve();
  // One too many on purpose: the count is already 10 and must not become 11.
  vfh_reserve();
  EXPECT_EQ(vfh_reserve_count(), 10);
  // Twelve releases from 10 stop at 0 instead of going to -2, and vfh_init then fills the reserve
  // again.
  for (int i = 0; i < 12; ++i) vfh_release();
  EXPECT_EQ(vfh_reserve_count(), 0);
  EXPECT_EQ(vfh_init(), 0);
  EXPECT_EQ(vfh_reserve_count(), 10);
}

TEST(Vfh, ElevenHandlesOpenAtOnce) {
  bmtest::ScopedContext ctx;
  std::vector<FileHandle*> open;
  // One more than the reserve holds, with streams and system handles in turn.
  for (int i = 0; i < 11; ++i) {
    FileHandle* fh = vfh_open("h" + std::to_string(i) + ".txt", i % 2 ? "hw" : "w+b");
    ASSERT_NE(fh, nullptr) << i;
    open.push_back(fh);
    // The eleventh open finds the reserve at 0 and still has to succeed; the expected count is 0,
    // not -1.
    EXPECT_EQ(vfh_reserve_count(), std::max(0, 10 - (i + 1)));
  }
  EXPECT_EQ(vfh_open_count(), 11);
  for (FileHandle* fh : open) vfh_close(fh);
  // Eleven closes bring the count back to 10 and no higher.
  EXPECT_EQ(vfh_reserve_count(), 10);
  EXPECT_EQ(vfh_open_count(), 0);
}

TEST(Vfh, SecondExclusiveOpenFails) {
  bmtest::ScopedContext ctx;
  bmtest::write_file(ctx / "pdf.lck", "held");
  FileHandle* first = vfh_open("pdf.lck", "hlw+b");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->locked_length, 0);  // the size at the open, after truncation
  FileHandle* plain = vfh_open("plain.dat", "hw");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->locked_length, 0);
  vfh_close(plain);
  // Taken while the first handle is still open, so the refused opens below are measured against
  // that state and not against a full reserve.
  int pool = vfh_reserve_count();
  EXPECT_EQ(vfh_open("pdf.lck", "hlw+b"), nullptr);
  EXPECT_EQ(vfh_open("pdf.lck", "hw"), nullptr);  // no sharing with any handle open
  EXPECT_EQ(vfh_reserve_count(), pool);
  EXPECT_EQ(vfh_open_count(), 1);
  ASSERT_EQ(vfh_write(first, "mine", 4), 1);
  vfh_close(first);
  EXPECT_EQ(bmtest::read_file(ctx / "pdf.lck"), "mine");  // the refused "hw" truncated nothing

  FileHandle* again = vfh_open("pdf.lck", "hlw+b");
  // The refusal lasted only as long as the first handle; after its close the same exclusive mode
  // works again.
  EXPECT_NE(again, nullptr);
  vfh_close(again);
}

TEST(Vfh, LockedLengthIsTheSizeAtOpen) {
  bmtest::ScopedContext ctx;
  bmtest::write_file(ctx / "t.tab", std::string(123, 'r'));
  FileHandle* fh = vfh_open("t.tab", "hlr+");
  ASSERT_NE(fh, nullptr);
  // This mode does not truncate, so the length is that of the existing 123 bytes, unlike the 0
  // after an open with "hlw+b".
  EXPECT_EQ(fh->locked_length, 123);
  vfh_closeall();
}

TEST(Vfh, HandleReadShortOfTheCountSetsEnd) {
  bmtest::ScopedContext ctx;
  std::string forty(40, 'k');
  bmtest::write_file(ctx / "forty.bin", forty);
  FileHandle* fh = vfh_open("forty.bin", "hr");
  ASSERT_NE(fh, nullptr);
  EXPECT_EQ(vfh_eof(fh), 0);
  // Asking for more than the file has is not an error: the data that is there comes back, and
  // vfh_lastcount tells how much of the buffer counts.
  char* p = vfh_read(fh, 100, nullptr);  // the shared buffer
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(vfh_lastcount(fh), 40);
  EXPECT_EQ(std::string(p, 40), forty);
  // The short read, 40 bytes of the 100 asked for, is what sets the end on a system handle.
  EXPECT_NE(vfh_eof(fh), 0);
  EXPECT_EQ(vfh_size(fh), 40);
  vfh_close(fh);

  // A full read does not set the end.
  fh = vfh_open("forty.bin", "hr");
  char buf[40];
  ASSERT_EQ(vfh_read(fh, 40, buf), buf);
  EXPECT_EQ(vfh_lastcount(fh), 40);
  // All 40 bytes are read and yet the end is not reported. A loop that waits for vfh_eof needs one
  // more read and has to cope with getting nothing from it.
  EXPECT_EQ(vfh_eof(fh), 0);
  vfh_close(fh);

  EXPECT_EQ(vfh_lastcount(nullptr), 0);
  EXPECT_EQ(vfh_read(nullptr, 1, nullptr), nullptr);
}

TEST(Vfh, StreamReadsAndSize) {
  bmtest::ScopedContext ctx;
  bmtest::write_file(ctx / "s.bin", "0123456789");
  FileHandle* fh = vfh_open("s.bin", "rb");
  ASSERT_NE(fh, nullptr);
  EXPECT_EQ(fh->start_position, 0);
  char buf[4];
  ASSERT_EQ(vfh_read(fh, 4, buf), buf);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Finding the size must not disturb the reading: the next block is "4567" and continues right
  // behind "0123".
  EXPECT_EQ(vfh_size(fh), 10);  // and the position stays where it was
  ASSERT_NE(vfh_read(fh, 4, buf), nullptr);
  EXPECT_EQ(std::string(buf, 4), "4567");
  char* rest = vfh_read(fh, 100, nullptr);
  ASSERT_NE(rest, nullptr);
  // Eight of the ten bytes are gone, so a request for 100 yields the last 2 and the end is
  // reached.
  EXPECT_EQ(vfh_lastcount(fh), 2);
  EXPECT_EQ(std::string(rest, 2), "89");
  EXPECT_NE(vfh_eof(fh), 0);
  vfh_close(fh);

  fh = vfh_open("s.bin", "a+");
  ASSERT_NE(fh, nullptr);
  EXPECT_EQ(vfh_size(fh), 10);
  vfh_close(fh);
  // -1 and not 0, so a null handle can be told from an empty file.
  EXPECT_EQ(vfh_size(nullptr), -1);
}

TEST(Vfh, LineReads) {
  bmtest::ScopedContext ctx;
  bmtest::write_file(ctx / "lines.txt", "abc\r\nabc\n\nab\rc\n\r\nabc");
  FileHandle* fh = vfh_open("lines.txt", "rb");
  ASSERT_NE(fh, nullptr);
  // LF and CR LF both end a line and are cut off, a CR in the middle of a line stays, and the last
  // line counts even without a line end.
  const char* want[] = {"abc", "abc", "", "ab\rc", "", "abc"};
  for (const char* w : want) {
    SCOPED_TRACE(w);
    EXPECT_EQ(vfh_gets(fh), w);
  }
  // An empty string is also what a blank line gives, as the third and fifth lines show, so only
  // vfh_eof tells the end from a blank line.
  EXPECT_EQ(vfh_gets(fh), "");  // nothing more
  EXPECT_NE(vfh_eof(fh), 0);
  vfh_close(fh);
  EXPECT_EQ(vfh_gets(nullptr), "");

  // A line longer than 9,999 characters comes in two parts.
  bmtest::write_file(ctx / "long.txt", std::string(10005, 'L') + "\n");
  fh = vfh_open("long.txt", "rb");
  EXPECT_EQ(vfh_gets(fh).size(), 9999u);
  // The split loses nothing: 10005 characters come as 9999 and 6, and the line feed ends the
  // second part.
  EXPECT_EQ(vfh_gets(fh), std::string(6, 'L'));
  vfh_close(fh);
}

TEST(Vfh, PutsAndWrite) {
  bmtest::ScopedContext ctx;
  FileHandle* fh = vfh_open("out.txt", "w+b");
  ASSERT_NE(fh, nullptr);
  // vfh_puts adds the line feed itself; vfh_write puts out just the bytes it is given, so "two"
  // has none.
  EXPECT_EQ(vfh_puts(fh, "one"), 1);
  EXPECT_EQ(vfh_write(fh, "two", 3), 1);
  vfh_close(fh);
  EXPECT_EQ(bmtest::read_file(ctx / "out.txt"), "one\ntwo");
  EXPECT_EQ(vfh_puts(nullptr, "x"), 0);
  EXPECT_EQ(vfh_write(nullptr, "x", 1), 0);

  // A stream opened for reading cannot be written.
  fh = vfh_open("out.txt", "rb");
  EXPECT_EQ(vfh_write(fh, "x", 1), 0);
  vfh_close(fh);
}

TEST(Vfh, ResolvesLogicalPaths) {
  bmtest::ScopedContext ctx;
  bmtest::make_dirs(ctx / "pics");
  // The prefix has to point to an existing folder first; the paths below with "bmp:" or "BMP:" are
  // then resolved against it, in either case.
  ASSERT_EQ(ld_set(LogicalDir::kDirBMP, ctx / "pics"), 0);
  FileHandle* fh = vfh_open("bmp:logo.bin", "hw");
  ASSERT_NE(fh, nullptr);
  vfh_close(fh);
  EXPECT_TRUE(bmtest::file_exists(ctx / "pics/logo.bin"));
  EXPECT_EQ(vfh_exists("BMP:logo.bin"), 0);
  EXPECT_EQ(vfh_exists("logo.bin"), -1);  // a bare name lies in "DAT:"
  EXPECT_EQ(vfh_exists("BMP:logo.bin", 6), 0);
  EXPECT_EQ(vfh_delete("BMP:logo.bin"), 0);
  // The second delete finds no file and reports that with -1.
  EXPECT_EQ(vfh_delete("BMP:logo.bin"), -1);
  EXPECT_EQ(vfh_exists("BMP:logo.bin"), -1);
}

TEST(Vfh, CloseAllAndStrayHandles) {
  bmtest::ScopedContext ctx;
  FileHandle* a = vfh_open("a", "w+b");
  FileHandle* b = vfh_open("b", "hlw+b");
  ASSERT_TRUE(a && b);
  // One call closes streams and system handles alike and refills the reserve, so a and b are not
  // closed one by one.
  EXPECT_EQ(vfh_closeall(), 0);
  EXPECT_EQ(vfh_open_count(), 0);
  EXPECT_EQ(vfh_reserve_count(), 10);
  // The lock went with the handle.
  FileHandle* c = vfh_open("b", "hlw+b");
  EXPECT_NE(c, nullptr);
  vfh_close(c);
  // Closing a null handle is allowed and does nothing, so callers need not check after a failed
  // open.
  vfh_close(nullptr);
}

TEST(Vfh, Copy) {
  bmtest::ScopedContext ctx;
  EXPECT_EQ(vfh_copy("missing.txt", "copy.txt"), -1);
  // The target must not be created when the source cannot be opened.
  EXPECT_FALSE(bmtest::file_exists(ctx / "copy.txt"));
  EXPECT_EQ(vfh_reserve_count(), 10);

  std::string body;
  // 7 and 256 have no common factor, so 256 bytes in a row contain every value once, zero bytes
  // and line ends included. 3000 bytes are five full blocks and a rest of 440, which also tests
  // the short last block.
  for (int i = 0; i < 3000; ++i) body += char(i * 7);  // several 512-byte blocks, all byte values
  bmtest::write_file(ctx / "src.bin", body);
  bmtest::write_file(ctx / "copy.bin", "longer old content that must go away entirely");
  EXPECT_EQ(vfh_copy("src.bin", "DAT:copy.bin"), 0);
  EXPECT_EQ(bmtest::read_file(ctx / "copy.bin"), body);
  EXPECT_EQ(vfh_reserve_count(), 10);

  bmtest::write_file(ctx / "empty", "");
  // An empty source is not an error; it gives an empty target.
  EXPECT_EQ(vfh_copy("empty", "empty.copy"), 0);
  EXPECT_EQ(bmtest::read_file(ctx / "empty.copy"), "");

  EXPECT_EQ(vfh_copy("src.bin", "nofolder/copy.bin"), -1);
  // Here the source can be opened and the target cannot; the full reserve shows that the source
  // was closed again on the way out.
  EXPECT_EQ(vfh_reserve_count(), 10);

  // A copy onto itself must not empty the file.
  EXPECT_EQ(vfh_copy("src.bin", ctx / "src.bin"), -1);
  EXPECT_EQ(bmtest::read_file(ctx / "src.bin"), body);
}

TEST(CharTables, IdentityAndSwedishMapping) {
  bmtest::ScopedContext ctx;
  EXPECT_EQ(chartable_init(), 0);
  // A reference to the live tables, so the change made by chartable_set further down is seen
  // through t.
  const auto& t = app().char_tables;
  struct Swedish {
    int position, value;
  };
  const Swedish swedish[] = {{91, 0x8E}, {92, 0x99}, {93, 0x8F}, {123, 0x84}, {124, 0x94}, {125, 0x86}};
  for (int table = 0; table < 8; ++table) {
    SCOPED_TRACE(table);
    for (int i = 0; i < 256; ++i) {
      int want = i;
      // Tables 3 and 4 differ from the identity in six positions only: position 91 gives 0x8E
      // there and 91 in the other tables.
      if (table == 3 || table == 4)
        for (auto s : swedish)
          if (s.position == i) want = s.value;
      // ASSERT stops at the first wrong entry; otherwise one mistake could print up to 2048
      // failures.
      ASSERT_EQ(t[table][i], want) << "position " << i;
    }
  }

  EXPECT_EQ(chartable_set(6, 65, 0xC4), 0);
  EXPECT_EQ(t[6][65], 0xC4);
  // Tables run from 0 to 7 and positions from 0 to 255. The three calls each step just outside one
  // bound, and -1 means nothing was stored.
  EXPECT_EQ(chartable_set(8, 65, 1), -1);
  EXPECT_EQ(chartable_set(7, 256, 1), -1);
  EXPECT_EQ(chartable_set(-1, 0, 1), -1);
  EXPECT_EQ(t[7][255], 255);
}

TEST(Vfh, OwnedHandleClosesWhenItsOwnerGoes) {
  bmtest::ScopedContext ctx;
  bmtest::write_file(ctx / "a.txt", "abc");
  {
    VfhFile fh("a.txt", "rb");
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(vfh_open_count(), 1);
    EXPECT_EQ(vfh_size(fh), 3);
    VfhFile moved = std::move(fh);
    // The move takes the handle away from fh, so one file is open and it has one owner; otherwise
    // both would close it at the end of the block.
    EXPECT_EQ(fh, nullptr);
    EXPECT_EQ(vfh_open_count(), 1);
    // An emptied object can be used again. The temporary hands its handle over to fh and must not
    // close it when it goes, so two files count as open.
    fh = VfhFile("a.txt", "rb");
    EXPECT_EQ(vfh_open_count(), 2);
  }
  // Both owners left the block, and each closed its own handle without a call to close().
  EXPECT_EQ(vfh_open_count(), 0);
  VfhFile early("a.txt", "rb");
  early.close();
  early.close();  // once closed there is nothing to close
  EXPECT_EQ(early, nullptr);
  EXPECT_EQ(vfh_open_count(), 0);
  VfhFile missing("missing.txt", "rb");
  // A failed open gives an object that compares equal to nullptr, so it is tested the same way as
  // a plain handle.
  EXPECT_EQ(missing, nullptr);
}
