// Bounded text routines, their bounds, the date and time texts, and the allocator's accounting.
#include "app/text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace core;

// The bound n is the length of the whole result, not of the added piece: "abc" with n = 5 has room
// for two more characters and becomes "abcde".
TEST(BoundedText, CopyAndAppendKeepTheBound) {
  std::string long300(300, 'x');
  EXPECT_EQ(txt_copy(long300, 255), std::string(255, 'x'));
  EXPECT_EQ(txt_copy("abc", 255), "abc");
  EXPECT_EQ(txt_copy("abc", 0), "");

  struct Case {
    std::string dest;
    size_t n;
    std::string source;
    std::string want;
  };
  const Case cases[] = {
      {"abc", 3, "def", "abc"},      // already full: unchanged
      {"abc", 5, "defgh", "abcde"},  // only what fits
      {"", 4, "ab", "ab"},           // all of it
      {"abcdef", 3, "x", "abcdef"},  // over the bound before: left alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest + "+" + c.source);
    // The routine changes its argument in place, so it works on a copy of the constant case.
    std::string d = c.dest;
    txt_append(d, c.n, c.source);
    EXPECT_EQ(d, c.want);
  }

  struct CountCase {
    size_t n, count;
    std::string want;
  };
  // Two limits apply and the tighter one wins: count restricts the source, n the result. With n =
  // 3 and count = 5, "ab" has room for one character and gives "abd"; a count of 99 simply ends
  // with the source.
  const CountCase counts[] = {{10, 2, "abde"}, {3, 5, "abd"}, {10, 0, "ab"}, {10, 99, "abdefg"}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.want);
    std::string d = "ab";
    txt_append_count(d, c.n, "defg", c.count);
    EXPECT_EQ(d, c.want);
  }
}

TEST(BoundedText, SubstringsPadAndCut) {
  struct Case {
    const char* what;
    std::string got, want;
  };
  // The last argument of the padding and cutting routines is the bound, applied after the rest:
  // txt_tail first takes "cdef" and then keeps its left two characters, "cd". txt_substr fills up
  // with blanks where the text ends, while txt_tail and txt_rest return what there is.
  const Case cases[] = {
      {"padded short", txt_padded("ab", 5, 255), "ab   "},
      {"padded cut", txt_padded("abcdefg", 3, 255), "abc"},
      {"padded bound first", txt_padded("abcdefg", 5, 2), "ab"},
      {"padded never past n", txt_padded("ab", 10, 4), "ab  "},
      {"substr inside", txt_substr("abcdef", 1, 3, 255), "bcd"},
      {"substr padded", txt_substr("abc", 1, 4, 255), "bc  "},
      {"substr outside", txt_substr("abc", 7, 2, 255), "  "},
      {"substr bound", txt_substr("abcdef", 0, 6, 4), "abcd"},
      {"tail", txt_tail("abcdef", 2, 255), "ef"},
      {"tail longer than text", txt_tail("ab", 5, 255), "ab"},
      {"tail bound", txt_tail("abcdef", 4, 2), "cd"},
      {"rest", txt_rest("abcdef", 4, 255), "ef"},
      {"rest at end", txt_rest("abc", 3, 255), ""},
      {"rest outside", txt_rest("abc", 9, 255), ""},
      {"trim right", txt_trim_right("ab \t\r\n"), "ab"},
      {"trim right keeps left", txt_trim_right("  ab"), "  ab"},
      {"trim left", txt_trim_left("\x01\x1f ab "), "ab "},
      {"trim all blank", txt_trim_left(" \t "), ""},
      {"concat", txt_concat("ab", "cd"), "abcd"},
      {"number", txt_number(-42), "-42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(BoundedText, FindContainsInsertDelete) {
  EXPECT_EQ(txt_find("abcabc", "bc", 0), 1);
  // Positions count from 0 and the search starts at the offset itself, so the match at 1 is passed
  // over and the one at 4 found.
  EXPECT_EQ(txt_find("abcabc", "bc", 2), 4);
  EXPECT_EQ(txt_find("abcabc", "x", 0), -1);
  EXPECT_EQ(txt_find("abc", "c", 3), -1);   // offset at the end
  // Differs from std::string::find, which would return 3 here; an offset equal to the length is
  // already outside.
  EXPECT_EQ(txt_find("abc", "", 3), -1);    // even an empty pattern
  EXPECT_EQ(txt_find("abc", "a", 50), -1);  // beyond the end

  EXPECT_TRUE(txt_contains_nocase("Skrivare LAGER", "lager"));
  EXPECT_TRUE(txt_contains_nocase("\xc5sa", "\xe5S"));  // Å/å of Windows-1252
  EXPECT_FALSE(txt_contains_nocase("abc", "abd"));

  std::string t = "abef";
  // The arguments are the text, its bound, the position and the piece to insert; 4 + 2 characters
  // just reach the bound of 6.
  EXPECT_TRUE(txt_insert(t, 6, 2, "cd"));
  EXPECT_EQ(t, "abcdef");
  // Insertion is all or nothing, unlike txt_append, which takes as much as fits.
  EXPECT_FALSE(txt_insert(t, 6, 0, "x"));  // would exceed n
  EXPECT_EQ(t, "abcdef");
  EXPECT_FALSE(txt_insert(t, 20, 9, "x"));  // position outside
  EXPECT_EQ(t, "abcdef");

  txt_delete(t, 1, 2);
  EXPECT_EQ(t, "adef");
  // One character is left from position 3 and five are asked for, so nothing is removed, rather
  // than the remainder.
  txt_delete(t, 3, 5);  // not long enough: unchanged
  EXPECT_EQ(t, "adef");
}

TEST(BoundedText, CaseMappingOfWindows1252) {
  // No single distance maps all the pairs: \xc4 to \xe4 is 0x20, \x8a to \x9a is 0x10 and \x9f to
  // \xff is 0x60. \xd7 lies among the capitals but must stay, or it would turn into the division
  // sign \xf7.
  std::string t = "ABC\xc4\xd6\xc5\x8a\x9f\xd7xyz";
  txt_lower(t);
  EXPECT_EQ(t, "abc\xe4\xf6\xe5\x9a\xff\xd7xyz");  // the multiplication sign has no case
  txt_upper(t);
  EXPECT_EQ(t, "ABC\xc4\xd6\xc5\x8a\x9f\xd7XYZ");
}

TEST(BoundedText, ComparisonsIgnoreTheCaseOfWindows1252) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"CWD:", "cwd:", true},
      {"\xc5sa \x8a\x9f", "\xe5SA \x9a\xff", true},  // Å/å, Š/š, Ÿ/ÿ
      {"\xd7", "\xf7", false},                       // × and ÷ are no pair
      {"\xdf", "SS", false},
      {"abc", "abcd", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(txt_equal_nocase(c.a, c.b), c.equal);
    // Run both ways round, so that a mapping applied to just one side, or a check of just one
    // length, shows up.
    EXPECT_EQ(txt_equal_nocase(c.b, c.a), c.equal);
  }
  EXPECT_TRUE(txt_begins_nocase("HTTPS://host", "https://"));
  EXPECT_TRUE(txt_begins_nocase("\xd6rebro", "\xf6"));
  EXPECT_FALSE(txt_begins_nocase("http://", "https://"));
  EXPECT_TRUE(txt_begins_nocase("x", ""));
}

TEST(BoundedText, FolderEnd) {
  struct Case {
    std::string path, want;
  };
  const Case cases[] = {
      {"C:", "C:"},
      {"/data/tables", "/data/tables/"},
      {"/data/tables/", "/data/tables/"},
      {"x\\", "x\\"},
      {"", ""},
      {std::string(254, 'a'), std::string(254, 'a') + "/"},
      {std::string(255, 'a'), std::string(255, 'a')},  // no room for the slash
  };
  for (const auto& c : cases) {
    // Long paths are traced by their length, which keeps the failure message readable.
    SCOPED_TRACE(c.path.size() < 20 ? c.path : std::to_string(c.path.size()));
    std::string p = c.path;
    // A text ending in a colon, slash or backslash counts as closed already. An empty one stays
    // empty, since a lone slash would name the root folder.
    txt_folder_end(p);
    EXPECT_EQ(p, c.want);
  }
}

TEST(BoundedText, DatesTimesAndNumbers) {
  EXPECT_TRUE(std::regex_match(txt_today(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
  EXPECT_TRUE(std::regex_match(txt_short_date(), std::regex(R"(\d{6})")));
  EXPECT_TRUE(std::regex_match(txt_time(), std::regex(R"(\d{2}\.\d{2}\.\d{2})")));
  // The short date starts with the last two digits of the year: "2031-05-06" goes with "31".
  EXPECT_EQ(txt_short_date().substr(0, 2), txt_today().substr(2, 2));
  long now = std::stol(txt_time_plus(0));
  long later = std::stol(txt_time_plus(3600));
  EXPECT_GE(later - now, 3600);
  // The clock may move on by a second between the two calls, hence 3601 as well as 3600.
  EXPECT_LE(later - now, 3601);

  EXPECT_EQ(txt_to_long("  42abc"), 42);
  EXPECT_EQ(txt_to_long("-7"), -7);
  EXPECT_EQ(txt_to_long("abc"), 0);
  EXPECT_EQ(txt_to_long(""), 0);
}

TEST(Memory, AccountingFollowsEveryBlock) {
  // The counters cover the whole process, so the checks use differences from this snapshot instead
  // of absolute values.
  MemoryStats before = mem_stats();
  auto* a = static_cast<unsigned char*>(mem_alloc(100));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a[i], 0) << "zero-filled at " << i;
  auto* b = mem_alloc(50);
  MemoryStats mid = mem_stats();
  EXPECT_EQ(mid.allocations - before.allocations, 2);
  // The requested sizes are counted, 100 + 50, without any overhead of the allocator.
  EXPECT_EQ(mid.bytes_in_use - before.bytes_in_use, 150);
  EXPECT_GE(mid.peak_bytes, mid.bytes_in_use);

  // Marks the last byte of the old block, to show that resizing carries over all 100 bytes.
  a[99] = 7;
  a = static_cast<unsigned char*>(mem_realloc(a, 300));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[99], 7);
  EXPECT_EQ(a[299], 0);  // the grown part is zero-filled too
  // The resized block counts with its new size in place of the old one: 300 + 50.
  EXPECT_EQ(mem_stats().bytes_in_use - before.bytes_in_use, 350);

  mem_free(a);
  mem_free(b);
  mem_free(nullptr);  // ignored
  MemoryStats after = mem_stats();
  // Two blocks were freed; neither the resize nor the null pointer counts as a release.
  EXPECT_EQ(after.releases - before.releases, 2);
  EXPECT_EQ(after.bytes_in_use, before.bytes_in_use);
  EXPECT_GE(after.peak_bytes, before.bytes_in_use + 350);

  void* fresh = mem_realloc(nullptr, 8);  // no block: an allocation
  EXPECT_EQ(mem_stats().allocations - after.allocations, 1);
  mem_free(fresh);
}

TEST(Memory, ImpossibleSizeFailsWithoutCorruptingTheAccounting) {
  MemoryStats before = mem_stats();
  // So close to the largest size_t that adding more than 4 bytes of bookkeeping would wrap round
  // to a tiny size; the request has to fail instead.
  EXPECT_EQ(mem_alloc(SIZE_MAX - 4), nullptr);
  void* b = mem_alloc(16);
  // After a failed resize the caller still owns b, so the result is not assigned to it and b is
  // freed below.
  EXPECT_EQ(mem_realloc(b, SIZE_MAX - 4), nullptr);
  EXPECT_EQ(mem_stats().bytes_in_use - before.bytes_in_use, 16);  // the old block stays
  mem_free(b);
  EXPECT_EQ(mem_stats().bytes_in_use, before.bytes_in_use);
}
