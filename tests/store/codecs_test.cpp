// vbase64x, URL encoding, entity decoding and the UTF-16 copy.
#include "store/codecs.h"

#include <gtest/gtest.h>

#include <random>

using namespace store;

TEST(Codecs, B64xDecodeCases) {
  struct Case {
    int options;
    std::string in;
    std::string out;
  } cases[] = {
      {0, "", ""},
      {0, "TWFu", "Man"},
      {0, "TQ==", "M"},
      {0, "TQ", std::string("M\0\0", 3)},  // a short final group yields three bytes
      {0, "TWE=", "Ma"},
      {0, "TW\r\nFu IA==", "Man "},
      {2, "!EA", std::string(3, '\0')},
      {2, "!KA", std::string(9, '\0')},  // 10 "A": two groups, and a short one of three bytes
      {2, "TW!EF", std::string("MaE\x14P\0", 6)},
      {3, "!EA", std::string(3, '\0')},
      {0, "QQ=B", "A\x01"},  // "=" in the third place drops only the second byte
      {2, "QUJD!E", "ABC"},  // a run cut off by the end of the input gives nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(b64x_decode(c.options, c.in), c.out);
    EXPECT_GE(b64x_decodesize(c.options, c.in.size(), c.in.data()), c.out.size() + 1);
  }
  // in place
  char buf[] = "SGVsbG8=";
  EXPECT_EQ(b64x_decode(0, 8, buf, 8, buf), 5u);
  EXPECT_STREQ(buf, "Hello");
  // the output capacity bounds the result
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(b64x_decode(0, 8, "SGVsbG8=", 3, small), 3u);
  EXPECT_EQ(std::string(small, 3), "Hel");
  // run expansion stops at the output capacity: four characters give one group
  char four[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(b64x_decode(2, 8, "QUJDRA==", 4, four), 3u);
  EXPECT_EQ(std::string(four, 3), "ABC");
}

TEST(Codecs, B64xEncodeCases) {
  std::string bytes58(58, '\0');
  for (int i = 0; i < 58; ++i) bytes58[i] = char(i * 7);
  std::string e = b64x_encode(0, bytes58);
  ASSERT_EQ(e.size(), 76u + 2 + 4);
  EXPECT_EQ(e.substr(76, 2), "\r\n");
  EXPECT_EQ(b64x_encode(1, bytes58).find('\r'), std::string::npos);
  EXPECT_EQ(b64x_encode(0, "Man"), "TWFu");
  EXPECT_EQ(b64x_encode(0, "M"), "TQ==");
  EXPECT_EQ(b64x_encode(2, std::string(30, '\0')), "!oA");
  EXPECT_EQ(b64x_encode(2, std::string(60, '\0')), "!/A!RA");  // 80 "A": 63 + 17
  EXPECT_EQ(b64x_encode(2, std::string(3, '\0') + "M"), "!EATQ==");
  EXPECT_EQ(b64x_encode(2, "Man"), "TWFu");
  EXPECT_EQ(b64x_encodesize(58), 4 * 20 + (8 * 20) / 76 + 1u);
  EXPECT_EQ(b64x_encode(0, ""), "");

  // The size estimate suffices: a text that does not compress is written whole, and a
  // smaller capacity keeps room for the terminator.
  struct Cap {
    int options;
    std::string in;
    size_t capacity;  // 0: b64x_encodesize of the input
    std::string out;
  } caps[] = {
      {2, "Man", 0, "TWFu"}, {3, "Man", 0, "TWFu"},
      {2, "Ma", 0, "TWE="},  {2, std::string(3, '\0') + "Man", 0, "!EATWFu"},
      {2, "Man", 4, "TWF"},  {2, std::string(3, '\0'), 3, ""},
  };
  for (const Cap& c : caps) {
    SCOPED_TRACE(c.out);
    size_t capacity = c.capacity ? c.capacity : b64x_encodesize(c.in.size());
    std::string out(capacity, 'x');
    size_t n = b64x_encode(c.options, c.in.size(), c.in.data(), capacity, out.data());
    EXPECT_EQ(out.substr(0, n), c.out);
    ASSERT_LT(n, capacity);
    EXPECT_EQ(out[n], '\0');
  }
}

TEST(Codecs, B64xRoundTrips) {
  std::mt19937 rng(7);
  for (size_t len : {1u, 2u, 3u, 56u, 57u, 58u, 114u, 1000u, 4097u}) {
    for (int options : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::to_string(len) + "/" + std::to_string(options));
      std::string in(len, '\0');
      for (auto& c : in) c = char(rng() % 4 == 0 ? rng() : 0);  // runs to compress
      std::string enc = b64x_encode(options, in);
      EXPECT_LT(enc.size(), b64x_encodesize(len) + 1);
      std::string dec = b64x_decode(options & 2, enc);
      // decoding gives the bytes back (a short last group adds no bytes: "=" marks it)
      EXPECT_EQ(dec, in);
    }
  }
}

TEST(Codecs, UrlEncode) {
  struct Case {
    int plus;
    std::string in;
    std::string out;
  } cases[] = {
      {0, "a b/c", "a%20b%2fc"},
      {1, "a b", "a+b"},
      {0, "Az09-_.~", "Az09%2d%5f%2e%7e"},
      {0, std::string("\xE5\x00", 2), "%e5%00"},
      {0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(url_encode(c.plus, c.in), c.out);
    if (!c.plus) {
      EXPECT_EQ(url_encodesize(c.in.size(), c.in.data()), c.out.size());
    }
  }
}

TEST(Codecs, EntityDecode) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a &amp; b", "a & b"},
      {"&lt;x&gt; &quot;q&quot; &acute;", "<x> \"q\" \xB4"},
      {"&amp;lt;", "&lt;"},
      {"& &nbsp; &am", "& &nbsp; &am"},
      {"&", "&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(entity_decode(c.in), c.out);
  }
  // the input length counts: an entity cut by it is not decoded
  char out[16];
  EXPECT_EQ(entity_decode(4, "&amp;", out), 4u);
  EXPECT_STREQ(out, "&amp");
}

TEST(Codecs, Widen) {
  EXPECT_EQ(widen(""), u"");
  EXPECT_EQ(widen("abc"), u"abc");
  EXPECT_EQ(widen("\xE5\xE4\xF6"), u"\u00E5\u00E4\u00F6");
  EXPECT_EQ(widen("\x80\x9F"), u"\u20AC\u0178");
}
