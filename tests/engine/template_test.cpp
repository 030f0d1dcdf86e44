// Template runs against real tables built from vtable text: text copy, references, record
// sections, conditions, language texts, assignments, line breaks after commands.
#include "engine/template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/codecs.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tests/support/test_support.h"

using namespace store;
using namespace engine;

namespace {

// All three members go into the XML unescaped, and name also becomes the element tag around each
// value, so it must be a valid tag name. len is a decimal number written as text.
struct FieldSpec {
  const char* name;
  const char* type;
  const char* len;
};

// The vtable text of a table with these fields (plain text storage) and records.
std::string vtable(const std::string& name, const std::vector<FieldSpec>& fields,
                   const std::vector<std::vector<std::string>>& records) {
  // Each label counts its length plus one byte: item, qty and price give 5 + 4 + 6 = 15.
  size_t labels = 0;
  for (const auto& f : fields) labels += std::string(f.name).size() + 1;
  std::string x = "<vtable name=\"" + name + "\"><tabledesc name=\"d\" fieldcount=\"" + std::to_string(fields.size()) +
                  "\" labelsize=\"" + std::to_string(labels) + "\"> ";
  // Field numbers start at 1 and follow the order of the list.
  int id = 1;
  for (const auto& f : fields)
    x += std::string("<record><NAME>") + f.name + "</NAME><IDNO>" + std::to_string(id++) + "</IDNO><TYPE>" + f.type +
         "</TYPE><LEN>" + f.len + "</LEN><LABEL>" + f.name + "</LABEL></record> ";
  x += "</tabledesc><tabledata name=\"" + name + "\" recordcount=\"" + std::to_string(records.size()) + "\">";
  // A record may not hold more values than there are fields, because the value's position picks
  // the tag from fields. A shorter record simply leaves out its last fields. Values are escaped,
  // so "Acme & Co" and "a<br>b" come through the XML as plain text.
  for (const auto& r : records) {
    x += "<record>";
    for (size_t i = 0; i < r.size(); ++i)
      x += std::string("<") + fields[i].name + ">" + xml_escape(r[i]) + "</" + fields[i].name + ">";
    x += "</record>";
  }
  x += "</tabledata></vtable>";
  return x;
}

// Each test gets its own fixture object, so changes to tables in one test don't reach the next.
// Templates run with lines as the data table: a bare $item reads from it, while fields of cust
// need the table name in front or a VTABLE section.
class TemplateTest : public ::testing::Test {
 protected:
  // The fatal asserts on the handles leave SetUp early, and the test body is then skipped, so no
  // test runs on a null table.
  void SetUp() override {
    lines = tb_fromxml("lines", vtable("lines", {{"item", "C", "10"}, {"qty", "N", "5"}, {"price", "C", "10"}},
                                       {{"Widget", "2", "12.5"}, {"Gadget", "0", "0"}, {"Bolt", "5", "3.75"}}));
    // The row serves several cases: tbl holds the name of the other table for a VTABLE name taken
    // from a reference, and note holds a <br> that must come out as CR LF.
    cust = tb_fromxml(
        "cust", vtable("cust", {{"name", "C", "20"}, {"city", "C", "20"}, {"tbl", "C", "10"}, {"note", "C", "20"}},
                       {{"Acme & Co", "Lund", "lines", "a<br>b"}}));
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(cust, nullptr);
    // Loading leaves the last record in the buffer. Without this step $item would give "Bolt",
    // while the cases count on "Widget", 2 and 12.5.
    EXPECT_EQ(tb_first(lines), TbResult::kOk);
    EXPECT_EQ(tb_first(cust), TbResult::kOk);
  }
  std::string merge(const std::string& tpl, const std::string& lang = "en", size_t capacity = 64000) {
    std::string out;
    tpl_merge("lines", lang, tpl, out, capacity);
    return out;
  }
  struct Case {
    const char* name;
    std::string tpl;
    std::string expected;
  };
  // Runs with language "en" and the default capacity. The failures here are non-fatal, so one
  // wrong row doesn't hide the rows after it.
  void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Going to the first record also refills the buffer, which undoes what a SET in the previous
      // row wrote there.
      EXPECT_EQ(tb_first(lines), TbResult::kOk);  // record sections move the tables
      EXPECT_EQ(tb_first(cust), TbResult::kOk);
      EXPECT_EQ(merge(c.tpl), c.expected);
    }
  }
  // Members are built before SetUp runs, so the context is already in place when the tables are
  // loaded.
  bmtest::ScopedContext ctx;
  TableHandle lines = nullptr;
  TableHandle cust = nullptr;
};

TEST_F(TemplateTest, TextAndReferences) {
  // A plain reference ends at a blank, "^", "/" or a quote. The quote is swallowed, so $item"s
  // gives "Widgets", while the other characters stay in the output. A line break disappears after
  // commands that stand alone on their line, but stays after references, language texts, unknown
  // commands or text on the same line. The byte 255 literal is split in two because a hex escape
  // would otherwise take the letters "cd" as further digits. In the last row the first [/VTABLE]
  // closes the data table, so $item is empty and the second one has nothing to close and is copied
  // as text.
  std::vector<Case> cases = {
      {"plain copy with <br>", "^XA<br>^FO10,10^FDx^FS<br>^XZ", "^XA\r\n^FO10,10^FDx^FS\r\n^XZ"},
      {"bracket and dollar before a space", "[ x $ 5", "[ x $ 5"},
      {"plain reference between ZPL commands", "^FD$item^FS", "^FDWidget^FS"},
      {"plain reference ended by a quote", "$item\"s", "Widgets"},
      {"plain reference with empty value", "a$nosuch b", "a b"},
      {"plain reference at the end", "a$", "a"},
      {"bracketed reference", "<[$item]>", "<Widget>"},
      {"N8.2 of 12.5", "[$price:N8.2]", "   12.50"},
      {"codes on an empty value", "[$nosuch:L3]|", "   |"},
      {"other table", "$cust.name/[$cust.city:V]", "Acme & Co/LUND"},
      {"vtb form", "[$vtb.cust.name]", "Acme & Co"},
      {"three parts without vtb", "[$x.cust.name]", ""},
      {"four parts", "[$vtb.cust.name.x]", ""},
      {"field with <br>", "[$cust.note]", "a\r\nb"},
      {"properties", "[$usedrecords]/[$maxrecords]/[$currentrecord]/[$firstrecord]/[$currentindex]", "3/3/1//0"},
      {"properties of another table", "[$cust.usedrecords]", "1"},
      {"unknown table", "[$nosuch.item]|[$nosuch.usedrecords]", "|0"},
      {"path with a slash", "[$../etc.item]", ""},
      {"byte 255 ends the run",
       std::string("ab\xFF"
                   "cd"),
       "ab"},
      {"byte 255 inside a command", std::string("ab[$item\xFF]cd"), "abWidget"},
      {"unknown commands", "[B][RECORD]x[FOO bar=1]", "[B][RECORD]x[FOO bar=1]"},
      {"unknown command keeps its line break", "[B]\nx", "[B]\nx"},
      {"condition commands without an IF", "[ELSE][ENDIF][ANDIF x]", "[ELSE][ENDIF][ANDIF x]"},
      {"comment", "[!-- note --]\nX", "X"},
      {"reference at line start keeps its line break", "[$item]\nX", "Widget\nX"},
      {"language text keeps its line break", "a\n['t']\nX", "a\nt\nX"},
      {"commands only on a line", "a\n[IF name=$qty value=2][SET name=$item op=assign value=b]\n$item", "a\nb"},
      {"command after text keeps the break", "a [SET name=$item op=assign value=b]\n$item", "a \nb"},
      {"unclosed command", "ab[FOO", "ab[FOO"},
      {"nested brackets", "[FOO [x] y]z", "[FOO [x] y]z"},
      {"closing the data table", "[/VTABLE]$item|[/VTABLE]", "|[/VTABLE]"},
  };
  run_cases(cases);
}

TEST_F(TemplateTest, ValueOfAJustLoadedTable) {
  // A table filled from XML holds its last record in the record buffer.
  tb_fromxml("late", vtable("late", {{"v", "C", "5"}}, {{"one"}, {"two"}}));
  // No tb_first comes before this merge on purpose: it would load "one" into the buffer and the
  // test would no longer show the state after loading.
  EXPECT_EQ(merge("[$late.v]"), "two");
}

TEST_F(TemplateTest, OutputIsCutAtCapacity) {
  // The limit counts output, not template text: with 4, "ab" leaves room for two characters of
  // "Widget".
  EXPECT_EQ(merge("abcdefgh", "en", 5), "abcde");
  EXPECT_EQ(merge("ab[$item]cd", "en", 4), "abWi");
  EXPECT_EQ(merge("abc", "en", 0), "");
}

TEST_F(TemplateTest, RecordSections) {
  // The action picks the starting record and count the number of passes, with -1 running to the
  // last record: read,2 with -1 gives Gadget and Bolt. When the start record or table doesn't
  // exist, the section is skipped up to its own [/RECORD], past any nested ones, and the text
  // after it still runs. $currentindex counts passes from 1 and is 0 outside a loop. In the row
  // that resets its table, both sections move the same table, so the inner one keeps pulling it
  // back; the run must still end, here after two passes.
  std::vector<Case> cases = {
      {"count -1 over three records", "[VTABLE name=lines count=-1]\n[RECORD ]\n$item\n[/RECORD]\n[/VTABLE]\n",
       "Widget\nGadget\nBolt\n"},
      {"without count only the first", "[VTABLE name=lines]\n[RECORD ]\n$item\n[/RECORD]\n[/VTABLE]\n", "Widget\n"},
      {"count 2", "[VTABLE name=lines count=2]\n[RECORD ]\n$item\n[/RECORD]\n[/VTABLE]\n", "Widget\nGadget\n"},
      {"count beyond the records", "[VTABLE name=lines count=7][RECORD ]$item;[/RECORD][/VTABLE]",
       "Widget;Gadget;Bolt;"},
      {"action last", "[VTABLE name=lines action=last][RECORD ]$item[/RECORD][/VTABLE]", "Bolt"},
      {"action read", "[VTABLE name=lines action=read,2][RECORD ]$item[/RECORD][/VTABLE]", "Gadget"},
      {"action read from 2 with count -1",
       "[VTABLE name=lines action=read,2 count=-1][RECORD ]$item;[/RECORD][/VTABLE]", "Gadget;Bolt;"},
      {"read beyond the records skips the section",
       "[VTABLE name=lines action=read,9][RECORD ]$item[/RECORD]after[/VTABLE]", "after"},
      {"unknown table skips nested sections", "[VTABLE name=nosuch][RECORD ]a[RECORD ]b[/RECORD]c[/RECORD]d[/VTABLE]",
       "d"},
      {"loop index", "[VTABLE name=lines count=-1][RECORD ][$currentindex]:$item;[/RECORD][/VTABLE]",
       "1:Widget;2:Gadget;3:Bolt;"},
      {"zero price gives nothing", "[VTABLE name=lines count=-1][RECORD ]<[$price:N8.2]>[/RECORD][/VTABLE]",
       "<   12.50><><    3.75>"},
      {"name from a reference", "[VTABLE name=[$cust.tbl] action=last][RECORD ]$item[/RECORD][/VTABLE]", "Bolt"},
      {"nested contexts",
       "[VTABLE name=cust][RECORD ]$name:[VTABLE name=lines count=-1][RECORD ]$item,[/RECORD][/VTABLE]"
       "$city[/RECORD][/VTABLE]",
       "Acme & Co:Widget,Gadget,Bolt,Lund"},
      {"VSELECT", "[VTABLE name=cust][VSELECT x]$name[/VTABLE]", "Acme & Co"},
      {"table attribute must exist", "[VTABLE name=lines table=nosuch][RECORD ]$item[/RECORD]x[/VTABLE]", "x"},
      {"a RECORD end without its RECORD does not loop",
       "[VTABLE name=lines count=-1][RECORD ]a[VTABLE name=lines count=-1]b[/RECORD]c", "abc"},
      {"a loop that keeps resetting its table ends",
       "[VTABLE name=lines count=-1][RECORD ]<[VTABLE name=lines][RECORD ]$item[/RECORD][/VTABLE]>[/RECORD][/VTABLE]",
       "<Widget><Widget>"},
      {"RECORD without space is text", "[VTABLE name=lines][RECORD]", "[RECORD]"},
  };
  run_cases(cases);
}

TEST_F(TemplateTest, Conditions) {
  // Without op the test is for equality, and text compares without regard to case, so value=widget
  // matches "Widget". The quantities 2, 0 and 5 drive the chain: 2 is not below 1 but below 3
  // (few), 0 is below 1 (zero), 5 is only below 10 (some). Under a false parent the inner IF must
  // stay silent even when it is true, and its ELSE and ENDIF must not be taken for the parent's;
  // hence E, F, H. The names index and count work without "$"; another name without it is compared
  // as empty text.
  std::vector<Case> cases = {
      {"IF line alone, true", "[IF name=$qty op=greater value=0 mode=num]\nqty>0\n[ENDIF]\nend\n", "qty>0\nend\n"},
      {"IF line alone, false",
       "[VTABLE name=lines action=read,2][RECORD ][IF name=$qty op=greater value=0 mode=num]\n"
       "qty>0\n[ENDIF]\nend\n[/RECORD][/VTABLE]",
       "end\n"},
      {"IF with CR LF", "[IF name=$qty op=greater value=0 mode=num]\r\nX\r\n[ENDIF]\r\nY", "X\r\nY"},
      {"IF after text keeps the line break", "A [IF name=$qty op=greater value=0 mode=num]\nB\n[ENDIF]\n", "A \nB\n"},
      {"skipped line with text vanishes", "[IF name=$qty op=less value=0 mode=num]\nno [ENDIF]\nyes\n", "yes\n"},
      {"ELSEIF chain over the records",
       "[VTABLE name=lines count=-1][RECORD ][IF name=$qty op=less value=1 mode=num]zero"
       "[ELSEIF name=$qty op=less value=3 mode=num]few[ELSEIF name=$qty op=less value=10 mode=num]some"
       "[ELSE]many[ENDIF];[/RECORD][/VTABLE]",
       "few;zero;some;"},
      {"first true ELSEIF wins",
       "[IF name=$item value=x]a[ELSEIF name=$qty value=2]b[ELSEIF name=$qty value=2]c[ELSE]d[ENDIF]", "b"},
      {"ANDIF",
       "[VTABLE name=lines count=-1][RECORD ][IF name=$qty op=greater value=0 mode=num]"
       "[ANDIF name=$item op=startswith value=w]yes[ELSE]no[ENDIF];[/RECORD][/VTABLE]",
       "yes;no;no;"},
      {"nested IF under a false parent",
       "[IF name=$qty op=equal value=99 mode=num]\nA\n[IF name=$item value=widget]\nB\n[ELSE]\nC\n[ENDIF]\nD\n"
       "[ELSE]\nE\n[IF name=$item value=widget]\nF\n[ELSE]\nG\n[ENDIF]\n[ENDIF]\nH\n",
       "E\nF\nH\n"},
      {"nested IF under a true parent", "[IF name=$qty value=2]A[IF name=$item value=bolt]B[ELSE]C[ENDIF]D[ENDIF]E",
       "ACDE"},
      {"index condition",
       "[VTABLE name=lines count=-1][RECORD ][IF name=index op=equal value=2]second[ELSE]$item[ENDIF];"
       "[/RECORD][/VTABLE]",
       "Widget;second;Bolt;"},
      {"count condition", "[VTABLE name=lines count=2][IF name=count value=2]two[ENDIF][/VTABLE]", "two"},
      {"name without $ compares the empty text", "[IF name=qty op=empty]e[ENDIF]", "e"},
      {"left operand with format codes", "[IF name=$price:N8.2 value=\"   12.50\"]ok[ENDIF]", "ok"},
      {"case of the commands", "[if name=$qty value=2]a[else]b[endif]", "a"},
      {"/IF closes too", "[IF name=$qty value=3]a[/IF]b", "b"},
      {"unclosed IF ends with the text", "[IF name=$qty value=3]a", ""},
      {"wildcard and search",
       "[IF name=$cust.name op=wildcard value=acme*]w[ENDIF]"
       "[IF name=$cust.name op=advanced value=\"+acme -ltd\"]s[ENDIF]",
       "ws"},
  };
  run_cases(cases);
}

TEST_F(TemplateTest, Languages) {
  // The text before the colon is the fallback and the word after it the key. The en block has no
  // QTY, so "Qty" is printed there, and its PRICE text holds a reference that is expanded to 12.5.
  // The blocks print nothing and take their line breaks along, which leaves one line of output.
  const std::string tpl =
      "[VLANG=sv['PRICE','Pris']['QTY','Antal']]\n[VLANG=en['PRICE','Price: [$price]']]\n"
      "['Price':PRICE] ['Qty':QTY]";
  // Here the language varies and the template stays the same. Codes match without regard to case
  // but only as a whole: "SV" finds the sv block, "svx" finds none and gets the fallbacks.
  struct LangCase {
    const char* lang;
    const char* expected;
  } cases[] = {
      {"sv", "Pris Antal"}, {"SV", "Pris Antal"}, {"en", "Price: 12.5 Qty"},
      {"de", "Price Qty"},  {"", "Price Qty"},    {"svx", "Price Qty"},
  };
  for (const LangCase& c : cases) {
    SCOPED_TRACE(c.lang);
    std::string out;
    tpl_merge("lines", c.lang, tpl, out, 64000);
    EXPECT_EQ(out, c.expected);
  }
  // When two blocks offer the same language and key, the first one counts. A block also swallows a
  // second line break after it. A quoted text without a key is printed as it stands, with its
  // references expanded.
  std::vector<Case> more = {
      {"first matching block wins", "[VLANG=en['A','one']][VLANG=en['A','two']]['x':A]", "one"},
      {"one more line break after the block", "[VLANG=en['A','x']]\n\nrest", "rest"},
      {"text with references", "['Item: [$item] ([$qty:N.0])']", "Item: Widget (2)"},
      {"no second quote", "['abc]", "['abc]"},
      {"unknown key", "[VLANG=en['A','x']]['fallback':B]", "fallback"},
  };
  run_cases(more);
}

TEST_F(TemplateTest, Assignments) {
  // SET writes to the current record's buffer, so a reference later in the same template reads the
  // new value. Dividing by zero gives 0, and an unknown op empties the field rather than keeping
  // its old value. A name without "$" or an unknown field changes nothing.
  std::vector<Case> cases = {
      {"add", "[SET name=$qty mode=num op=add value=3]$qty", "5"},
      {"sub", "[SET name=$qty mode=NUM op=sub value=5]$qty", "-3"},
      {"mul", "[SET name=$qty mode=num op=mul value=4]$qty", "8"},
      {"div", "[SET name=$qty mode=num op=div value=2]$qty", "1"},
      {"div by zero", "[SET name=$qty mode=num op=div value=0]$qty", "0"},
      {"assign number", "[SET name=$qty mode=num op=assign value=12abc]$qty", "12"},
      {"unknown op", "[SET name=$qty mode=num op=pow value=2]<$qty>", "<>"},
      {"assign text", "[SET name=$item op=assign value=\"New one\"]$item", "New one"},
      {"text with other op", "[SET name=$item op=add value=x]<$item>", "<>"},
      {"other table", "[SET name=$cust.city op=assign value=Malmo][$cust.city]", "Malmo"},
      {"no $ in the name", "[SET name=item op=assign value=x]$item", "Widget"},
      {"unknown field", "[SET name=$nosuch op=assign value=x]$item", "Widget"},
      {"seen by later records? no: only the buffer",
       "[SET name=$qty mode=num op=assign value=9][VTABLE name=lines count=-1][RECORD ]$qty,[/RECORD][/VTABLE]",
       "2,0,5,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows need a fresh buffer: if the 5 left by "add" stayed, "sub" would give 0 instead of 2
    // - 5 = -3.
    EXPECT_EQ(tb_first(lines), TbResult::kOk);
    EXPECT_EQ(tb_first(cust), TbResult::kOk);
    EXPECT_EQ(merge(c.tpl), c.expected);
  }
}

}  // namespace

namespace {

// Templates stitched from command pieces at random (fixed seed): every run must end, stay
// within the capacity and leave the tables usable.
TEST_F(TemplateTest, RandomTemplatesEndWithinTheCapacity) {
  // Openers, closers and cut-off fragments are separate pieces, so sections come out unbalanced,
  // nested or unfinished. Others push the numbers and widths to extremes, such as repeated
  // multiplication by -99999999999 or a fill to length 999.
  const char* pieces[] = {
      "[VTABLE name=lines count=-1]",
      "[VTABLE name=cust]",
      "[VTABLE name=nosuch count=2]",
      "[/VTABLE]",
      "[RECORD ]",
      "[/RECORD]",
      "[IF name=$qty op=greater value=0 mode=num]",
      "[IF name=index value=2]",
      "[ANDIF name=$item op=contains value=g]",
      "[ELSEIF name=$qty value=0]",
      "[ELSE]",
      "[ENDIF]",
      "[/IF]",
      "[SET name=$qty mode=num op=mul value=-99999999999]",
      "[SET name=$qty mode=num op=div value=-1]",
      "[VLANG=en['A','[$item]']]",
      "['x':A]",
      "['",
      "[$price:N8.2&X2&U'#'&A999.1]",
      "[$item:X21,V]",
      "$item",
      "$",
      "[",
      "]",
      "[ ",
      "$ ",
      "\n",
      "\r\n",
      "<br>",
      "\xFF",
      "[!--",
      "x",
      "[$vtb.cust.name:F99.99]",
      "[VSELECT ]",
      "[$currentindex]",
      "[B]",
  };
  // Pieces are drawn modulo this count, so adding or removing one changes the templates of all
  // rounds, even with the same seed.
  const size_t n = sizeof pieces / sizeof pieces[0];
  unsigned seed = 12345;
  // Unsigned arithmetic wraps by definition, so the sequence repeats exactly from run to run. The
  // low 16 bits, which vary least in such a generator, are dropped, leaving values from 0 to
  // 32767.
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string tpl;
    // Gives 1 to 40 pieces: the first draw is 21468, and 21468 % 40 = 28 makes 29 pieces.
    int count = 1 + int(next() % 40);
    for (int i = 0; i < count; ++i) tpl += pieces[next() % n];
    // Prints the stitched template when a check fails, so that it can be turned into a case of its
    // own.
    SCOPED_TRACE(tpl);
    // The previous round may have left the table on any record or past the end; this puts it back
    // and shows that it still answers.
    EXPECT_EQ(tb_first(lines), TbResult::kOk);
    // Limits of 1 to 300 are small enough for the cut to fall inside values and sections.
    size_t capacity = 1 + next() % 300;
    // Odd rounds use "en", for which the VLANG piece has a text; even rounds use "sv", which falls
    // back to 'x'.
    std::string out = merge(tpl, round % 2 ? "en" : "sv", capacity);
    // Fatal, so the first template over its limit stops the test. A template that never ended
    // would show as a hang, not as a failed check.
    ASSERT_LE(out.size(), capacity);
  }
  // SET touches only the buffer, so after all rounds the table must still hold its three records.
  EXPECT_EQ(tb_used(lines), 3);
}

}  // namespace
