// Comparisons of protocol words and names: only the 26 letters of ASCII fold.
#include "platform/text_ascii.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextAscii, OnlyAsciiLettersFold) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Content-Type", "content-type", true},
      {"HTTPS://", "https://", true},
      {"\xc4", "\xe4", false},  // bytes beyond ASCII compare as they are
      {"[", "{", false},        // 0x5B and 0x7B lie 32 apart but are no letters
      {"ab", "abc", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(ascii_equal_nocase(c.a, c.b), c.equal);
  }
  EXPECT_TRUE(ascii_begins_nocase("Socket://printer:9100", "socket://"));
  EXPECT_FALSE(ascii_begins_nocase("sock", "socket://"));
  EXPECT_TRUE(ascii_ends_nocase("/tmp/Out.PDF", ".pdf"));
  EXPECT_FALSE(ascii_ends_nocase("pdf", ".pdf"));
}
