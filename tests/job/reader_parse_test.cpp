// The job reader's tag parser, attribute lookup and code pieces.
#include <gtest/gtest.h>

#include "job/job_reader.h"
#include "tests/support/test_support.h"

using namespace job;

namespace {

// The parser returns 0 for a complete tag and 2 when the text holds none. The lookup is given a
// default that no case uses as a value, so an attribute that is absent can be told from one that
// is present but empty.
TEST(ReaderParse, TagsAndAttributes) {
  struct Case {
    const char* text;
    int result;
    const char* tag;
    int count;
    const char* lookup;    // attribute looked up
    const char* expected;  // its value ("<default>" when not found)
    const char* rest;
  };
  // Text before the first "<" is skipped and rest starts right after the closing ">", so "junk
  // <printjob>" followed by a line feed leaves only the line feed. A value without its closing
  // quote ends at the ">". For count=3 the name is kept and counted, but the lookup yields empty
  // text and name="x" after it is never reached.
  const Case cases[] = {
      {"<code name=\"a\" language=\"zpl\">X", 0, "code", 2, "language", "zpl", "X"},
      {"junk <printjob>\n", 0, "printjob", 0, "name", "<default>", "\n"},
      {"<code name='single' >", 0, "code", 1, "name", "single", ""},
      {"<br/>after", 0, "br", 0, "x", "<default>", "after"},
      {"<vtable name=\"t\"/>", 0, "vtable", 1, "name", "t", ""},
      // an entity is decoded once: an escaped ampersand followed by lt; stays "&lt;"
      {"<code name=\"a&amp;lt;b\">", 0, "code", 1, "name", "a&lt;b", ""},
      {"<code name=\"  padded  \">", 0, "code", 1, "name", "padded", ""},
      {"<code name=\"unclosed>", 0, "code", 1, "name", "unclosed", ""},
      // an unquoted value stops the attributes; its slot has no value
      {"<code count=3 name=\"x\">", 0, "code", 1, "count", "", ""},
      // names compare exactly, with case
      {"<code Name=\"x\">", 0, "code", 1, "name", "<default>", ""},
      {"<code\tname=\"tab\">", 0, "code", 1, "name", "tab", ""},
      {"no tag here", 2, "", 0, "", "", ""},
      {"<unfinished name=\"x\"", 2, "", 0, "", "", ""},
      {"> text <", 2, "", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string tag, rest;
    AttributeTable attrs;
    ASSERT_EQ(jr_parse_tag(c.text, tag, attrs, &rest), c.result);
    // Without a complete tag only the result code is checked; the output arguments are left out of
    // the comparison.
    if (c.result) continue;
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(attrs.count, c.count);
    EXPECT_EQ(jr_attribute(attrs, c.lookup, "<default>"), c.expected);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(ReaderParse, TenthAttributeIsCountedButNotKept) {
  std::string text = "<codeoutput";
  // Builds a1="v1" up to a10="v10", one more attribute than the table keeps.
  for (int i = 1; i <= 10; ++i) text += " a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
  text += ">";
  std::string tag;
  AttributeTable attrs;
  ASSERT_EQ(jr_parse_tag(text, tag, attrs, nullptr), 0);
  // The count goes on past the nine attributes kept, so it tells how many were seen and must not
  // be used as the number of filled slots.
  EXPECT_EQ(attrs.count, 10);
  EXPECT_EQ(jr_attribute(attrs, "a9"), "v9");
  EXPECT_EQ(jr_attribute(attrs, "a10", "none"), "none");
}

TEST(ReaderParse, IntegerAttributes) {
  std::string tag;
  AttributeTable attrs;
  // Covers a plain number, one with a leading blank and trailing text, an empty value and, below,
  // a name that is absent. " 12x" gives 12, as reading stops at the first character that is not a
  // digit. Empty and missing both give 0, so a caller cannot tell them from a real zero.
  jr_parse_tag("<pdf count=\"3\" length=\" 12x\" empty=\"\">", tag, attrs, nullptr);
  EXPECT_EQ(jr_attribute_int(attrs, "count"), 3);
  EXPECT_EQ(jr_attribute_int(attrs, "length"), 12);
  EXPECT_EQ(jr_attribute_int(attrs, "empty"), 0);
  EXPECT_EQ(jr_attribute_int(attrs, "missing"), 0);
}

TEST(ReaderParse, LongValuesAreCut) {
  std::string tag;
  AttributeTable attrs;
  // Both the tag name of 100 characters and the value of 300 exceed their bounds. Each is
  // shortened to its bound and the tag is still accepted.
  std::string value(300, 'v');
  jr_parse_tag("<" + std::string(100, 't') + " name=\"" + value + "\">", tag, attrs, nullptr);
  EXPECT_EQ(tag.size(), kTagNameMax);
  EXPECT_EQ(jr_attribute(attrs, "name").size(), kAttrTextMax);
}

TEST(ReaderParse, CodePieces) {
  // "QUJD" is the Base64 text of "ABC".
  struct Case {
    // Each expected piece is a flag and its bytes: true for a decoded section, false for text that
    // is passed on as it stands.
    const char* code;
    std::vector<std::pair<bool, std::string>> pieces;
  };
  // The third case splits into the text "^XA", the decoded "ABC" and the text "^XZ"; the section's
  // header goes into no piece. Two sections side by side have no empty text piece between them. In
  // the last case the unclosed second section joins the "b" before it in a single text piece.
  const Case cases[] = {
      {"^XA^XZ", {{false, "^XA^XZ"}}},
      // a section at the very first character is not recognised
      {"[binarydata x]QUJD[/binarydata]", {{false, "[binarydata x]QUJD[/binarydata]"}}},
      {"^XA[binarydata name=logo]QUJD[/binarydata]^XZ", {{false, "^XA"}, {true, "ABC"}, {false, "^XZ"}}},
      {"a[binarydata 1]QUJD[/binarydata][binarydata 2]QUJD[/binarydata]", {{false, "a"}, {true, "ABC"}, {true, "ABC"}}},
      // unclosed sections go out as text, and never loop
      {"a[binarydata 1 QUJD", {{false, "a[binarydata 1 QUJD"}}},
      {"a[binarydata 1]QUJD", {{false, "a[binarydata 1]QUJD"}}},
      {"a[binarydata 1]QUJD[/binarydata]b[binarydata 2]QUJD",
       {{false, "a"}, {true, "ABC"}, {false, "b[binarydata 2]QUJD"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto pieces = jr_code_pieces(c.code);
    // Asserted so that the loop below cannot index past the expected pieces.
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].binary, c.pieces[i].first) << i;
      EXPECT_EQ(pieces[i].bytes, c.pieces[i].second) << i;
    }
  }
}

TEST(ReaderParse, VersionGateComparesText) {
  struct Case {
    const char* progver;
    bool passes;
  };
  // The running version is 2.09 and the comparison goes character by character. "10.0" passes
  // because "1" sorts before "2", although the number is larger; "2.10" fails at the third
  // character, where "1" sorts after "0". An empty requirement passes.
  const Case cases[] = {{"", true}, {"2.09", true}, {"2.08", true}, {"10.0", true}, {"2.10", false}, {"3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progver);
    bmtest::ScopedContext ctx;
    EXPECT_EQ(jr_version_gate(c.progver, "label"), c.passes);
    std::string log = bmtest::read_file(ctx / "plog.txt");
    // A refusal has to be explained in the log with the format's name, the version asked for and
    // the current one. A pass must not leave such a message.
    if (c.passes) {
      EXPECT_EQ(log.find("requires"), std::string::npos);
    } else {
      EXPECT_NE(log.find("The output format label"), std::string::npos);
      EXPECT_NE(log.find("requires software version " + std::string(c.progver)), std::string::npos);
      EXPECT_NE(log.find("Current version is 2.09"), std::string::npos);
      EXPECT_NE(log.find("Please update the software "), std::string::npos);
    }
  }
}

}  // namespace
