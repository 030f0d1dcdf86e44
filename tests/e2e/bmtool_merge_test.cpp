// bmtool merge run as a program: the bytes a printer would receive, per record with --all,
// the language switch, and the failures a template author meets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Ends in a slash, so the file names below are appended to it directly.
const std::string kData = std::string(BM_TEST_DATA) + "/engine/";

bmtest::RunResult merge(const bmtest::FreshHome& home, const std::vector<std::string>& args) {
  // The caller's arguments go behind the subcommand in their given order, so a case can put --lang
  // before or after the two files, and an empty list runs a bare merge.
  std::vector<std::string> full{"merge"};
  full.insert(full.end(), args.begin(), args.end());
  return bmtest::run(bmtest::program_path("bmtool"), full, home.options());
}

// The label for the first record, with %s as a marker that with_price_word fills in. The amount
// takes nine characters, padded on the left: four spaces before 12.50 here, five before 3.75 in
// the third record's label. The CR LF line ends count as well, since the output is compared whole.
const std::string kWidget =
    "^XA\r\n^FO50,50^FDWidget & Co^FS\r\n^FO50,100^FD%s    12.50^FS\r\n^FO50,150^FD0/3^FS\r\n^XZ\r\n";

// Puts the word in place of the two characters %s in a copy, so kWidget serves every language. The
// marker has to be in the text: without it find gives npos and replace throws.
std::string with_price_word(const std::string& word) {
  std::string s = kWidget;
  s.replace(s.find("%s"), 2, word);
  return s;
}

TEST(BmtoolMerge, MergesTheFirstRecordAsALabelJob) {
  // The language is matched without regard to case (sv and SV both give Pris), and de falls back
  // to the word used without --lang.
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{kData + "label.zpl", kData + "items.xml"}, with_price_word("Price")},
      {{kData + "label.zpl", kData + "items.xml", "--lang", "sv"}, with_price_word("Pris")},
      {{"--lang", "SV", kData + "label.zpl", kData + "items.xml"}, with_price_word("Pris")},
      {{kData + "label.zpl", kData + "items.xml", "--lang", "de"}, with_price_word("Price")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    bmtest::FreshHome home;
    bmtest::RunResult r = merge(home, c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
}

TEST(BmtoolMerge, AllMergesOncePerRecord) {
  bmtest::FreshHome home;
  bmtest::RunResult r = merge(home, {kData + "label.zpl", kData + "items.xml", "--all"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The three labels follow one another with no separator, so the expected text is simply their
  // concatenation in record order.
  std::string expected = with_price_word("Price");
  expected += "^XA\r\n^FO50,150^FD0/3^FS\r\n^XZ\r\n";  // qty 0: the IF drops its lines
  expected += "^XA\r\n^FO50,50^FDBolt^FS\r\n^FO50,100^FDPrice     3.75^FS\r\n^FO50,150^FD0/3^FS\r\n^XZ\r\n";
  EXPECT_EQ(r.out, expected);
}

TEST(BmtoolMerge, BytesPassUnchangedAndAnUnnamedTableIsData) {
  bmtest::FreshHome home;
  bmtest::TempDir dir;
  // Three spellings of the same field, [$item], [$data.item] and bare $item, next to [X], which
  // has no dollar sign and must come out as it stands. The vtable below has no name attribute, so
  // the data. prefix resolves only if an unnamed table is called data. The bytes above 127 do not
  // form valid UTF-8, so a conversion on the way would show up in the result.
  bmtest::write_file(dir / "t.txt", std::string("\xC5\xE4\xF6\t[$item]|[$data.item]|$item\r\n\x01") + "[X]");
  bmtest::write_file(dir / "d.xml",
                     "<vtable><tabledesc name=\"d\" fieldcount=\"1\" labelsize=\"5\"> <record><NAME>item</NAME>"
                     "<IDNO>1</IDNO><TYPE>C</TYPE><LEN>8</LEN><LABEL>item</LABEL></record> </tabledesc>"
                     "<tabledata name=\"d\" recordcount=\"1\"><record><item>\xE5ngstr\xF6m</item></record>"
                     "</tabledata></vtable>");
  bmtest::RunResult r = merge(home, {dir / "t.txt", dir / "d.xml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "\xC5\xE4\xF6\t\xE5ngstr\xF6m|\xE5ngstr\xF6m|\xE5ngstr\xF6m\r\n\x01[X]");
}

TEST(BmtoolMerge, Failures) {
  bmtest::TempDir dir;
  bmtest::write_file(dir / "t.txt", "x");
  bmtest::write_file(dir / "none.xml", "<liveprint></liveprint>");
  bmtest::write_file(dir / "bad.xml", "<vtable name=\"x\"><tabledesc name=\"d\"></vtable>");
  // Status 2 means the command line was wrong, status 1 that a file or its content was. The
  // template t.txt is readable in each case that blames the second file, so the message can only
  // come from that one.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } cases[] = {
      {"no arguments", {}, 2, "usage"},
      {"one argument", {dir / "t.txt"}, 2, "usage"},
      {"unknown option", {dir / "t.txt", dir / "none.xml", "--bogus"}, 2, "usage"},
      {"missing template", {dir / "missing.txt", dir / "none.xml"}, 1, "cannot read"},
      {"missing vtable file", {dir / "t.txt", dir / "missing.xml"}, 1, "cannot read"},
      {"no vtable element", {dir / "t.txt", dir / "none.xml"}, 1, "no vtable element"},
      {"malformed vtable", {dir / "t.txt", dir / "bad.xml"}, 1, "Could not create xmltable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::FreshHome home;
    bmtest::RunResult r = merge(home, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Standard output is what a printer would receive, so a failed merge must leave it empty,
    // without even a partial label.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
