// The XML dialect: tag reader results and limits, vtable and tabledata readers, the XML data
// file written and read back byte for byte, and the entities.
#include "store/table_xml.h"

#include <gtest/gtest.h>

#include "store/table_object.h"
#include "store/vfh.h"
#include "tests/store/store_test_util.h"
#include "tests/support/test_support.h"

using namespace store;

using bmtest::read_file;
using bmtest::write_file;

namespace {
// The label size is exact: each label takes its length plus a terminating zero, so LHX, LHY, X, Y
// and PAGE need 4 + 4 + 2 + 2 + 5 = 17. Five fields of length 4 give a record of 20.
const char* kVsys =
    "<vtable name=\"vsys\"><tabledesc name=\"sys\" fieldcount=\"5\" labelsize=\"17\"> "
    "<record><NAME>LHX</NAME><IDNO>1</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>LHX</LABEL></record> "
    "<record><NAME>LHY</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>LHY</LABEL></record> "
    "<record><NAME>X</NAME><IDNO>3</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>X</LABEL></record> "
    "<record><NAME>Y</NAME><IDNO>4</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>Y</LABEL></record> "
    "<record><NAME>PAGE</NAME><IDNO>5</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>PAGE</LABEL></record> "
    "</tabledesc></vtable>";

// A vtable with fields NAME-less description "d": ADDR (C 20), N (N 5 i), F (L 1 b).
std::string vtable(const std::string& data) {
  // The label size of 14 is again the exact need: 5 for "Addr", 4 for "Num" and 5 for "Flag".
  // SPEC1 stands before LABEL in one row and after it in another, so the reader has to accept both
  // orders. The data goes in behind the description; an empty string gives a table without
  // records.
  return "<?xml version=\"1.0\"?>\n<vtable name=\"job\">\n"
         "<tabledesc name=\"d\" fieldcount=\"3\" labelsize=\"14\">\n"
         "<record><NAME>ADDR</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>Addr</LABEL></record>\n"
         "<record><NAME>N</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>5</LEN><SPEC1>i</SPEC1><LABEL>Num</LABEL></record>\n"
         "<record><NAME>F</NAME><IDNO>3</IDNO><TYPE>L</TYPE><LEN>1</LEN><LABEL>Flag</LABEL><SPEC1>b</SPEC1></record>\n"
         "</tabledesc>\n" +
         data + "\n</vtable>\n";
}

// Every record as "ADDR|N|F;".
std::string dump(TableHandle t) {
  std::string out;
  // The walk starts with tb_first, so it moves the current record of the table. An empty table
  // ends the loop at once and gives an empty string.
  for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t))
    out += tb_get(t, 0) + "|" + tb_get(t, 1) + "|" + tb_get(t, 2) + ";";
  return out;
}
}  // namespace

TEST(XmlTag, ResultsAndLimits) {
  struct Case {
    const char* text;
    bool want_content;
    XmlTagResult result;
    // Filled even when the tag is malformed: a name may have 17 characters, and of an 18-character
    // name the first 17 are returned.
    const char* tag;
    const char* attr1;  // attribute value entries 1 and 3
    const char* attr3;
    const char* content;
    // Where the next read has to start. When content is wanted this is the '<' of the end tag: in
    // "<NAME>Main &amp; Co</NAME>" 6 characters of tag and 13 of raw content give 19. The
    // 18-character name stops at 18, behind the '<' and the 17 characters that fit. Leading blanks
    // are consumed even if no tag follows, hence 3 for "   ", while "text<a>" stays at 0.
    size_t pos_after;
  } cases[] = {
      {"  <record>", false, XmlTagResult::kTag, "record", "", "", "", 10},
      {"<NAME>Main &amp; Co</NAME>", true, XmlTagResult::kTag, "NAME", "", "", "Main & Co", 19},
      {"<A>line\r\nbreak\t!</A>", true, XmlTagResult::kTag, "A", "", "", "linebreak!", 16},
      {"<ADDR/>", true, XmlTagResult::kSelfClosing, "ADDR", "", "", "", 7},
      {"<x a=\"1\" b=\"2\"/>", false, XmlTagResult::kSelfClosing, "x", "1", "2", "", 16},
      {"< \x90tabledata  name=\"u\"   recordcount=\"3\">", false, XmlTagResult::kTag, "tabledata", "u", "3", "", 41},
      {"<t v=\"a>b\">", false, XmlTagResult::kTag, "t", "a>b", "", "", 11},
      {"<t a = \"1\"  b=\"2\">", false, XmlTagResult::kTag, "t", "1", "2", "", 18},
      {"<12345678901234567>", false, XmlTagResult::kTag, "12345678901234567", "", "", "", 19},
      {"<123456789012345678>", false, XmlTagResult::kMalformed, "12345678901234567", "", "", "", 18},
      {"text<a>", false, XmlTagResult::kNoTag, "", "", "", "", 0},
      {"   ", false, XmlTagResult::kNoTag, "", "", "", "", 3},
      {"<abc", false, XmlTagResult::kMalformed, "abc", "", "", "", 4},
      {"<a b=\"x", false, XmlTagResult::kMalformed, "a", "", "", "", 7},
      {"</record>", true, XmlTagResult::kTag, "/record", "", "", "", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    size_t pos = 0;
    std::string tag, content;
    // New for each case, so an attribute left over from an earlier tag cannot satisfy the checks
    // below.
    XmlAttributes a;
    // A null content pointer makes the reader stop right behind the '>'. With a pointer it goes on
    // to the next '<', decodes entities and drops CR, LF and tab, so "line\r\nbreak\t!" becomes
    // "linebreak!".
    XmlTagResult rc = xml_nexttag(text, pos, tag, &a, c.want_content ? &content : nullptr);
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(a[1], c.attr1);
    EXPECT_EQ(a[3], c.attr3);
    EXPECT_EQ(content, c.content);
    EXPECT_EQ(pos, c.pos_after);
  }
}

TEST(XmlTag, ContentLimitAndFileVariant) {
  // 5000 characters are kept; the 5001st is left, so the next tag read fails.
  std::string text = "<A>" + std::string(5001, 'x') + "</A>";
  size_t pos = 0;
  std::string tag, content;
  EXPECT_EQ(xml_nexttag(text, pos, tag, nullptr, &content), XmlTagResult::kTag);
  EXPECT_EQ(content.size(), 5000u);
  EXPECT_EQ(xml_nexttag(text, pos, tag), XmlTagResult::kNoTag);

  bmtest::ScopedContext ctx;
  write_file(ctx / "f.xml", "<?xml version=\"1.0\" ?>\r\n<a k=\"v\">hi &lt;there&gt;</a><b/>");
  VfhFile fh("f.xml", "rb");
  ASSERT_NE(fh, nullptr);
  // The file variant cannot step back in the stream as the text variant does with its position.
  // The character it read too far is kept here instead, so the same variable has to go into each
  // call on this file, starting at 0.
  int la = 0;
  XmlAttributes a;
  EXPECT_EQ(xml_nexttag(fh, la, tag), XmlTagResult::kTag);
  // The declaration is read like any other tag, with the question mark as part of its name.
  EXPECT_EQ(tag, "?xml");
  EXPECT_EQ(xml_nexttag(fh, la, tag, &a, &content), XmlTagResult::kTag);
  EXPECT_EQ(a[1], "v");
  EXPECT_EQ(content, "hi <there>");
  // The '<' of "</a>" has already been taken from the file. Without the look-ahead the next call
  // would begin at '/' and find no tag.
  EXPECT_EQ(la, '<');  // kept as the look-ahead
  EXPECT_EQ(xml_nexttag(fh, la, tag), XmlTagResult::kTag);
  EXPECT_EQ(tag, "/a");
  EXPECT_EQ(xml_nexttag(fh, la, tag), XmlTagResult::kSelfClosing);
  EXPECT_EQ(tag, "b");
  // The end of the file is reported as kNoTag, the same result as for text where a tag should be.
  EXPECT_EQ(xml_nexttag(fh, la, tag), XmlTagResult::kNoTag);
  fh.close();
  // The comparison ignores case and goes only as far as the second name: "TableDataX" begins with
  // "tabledata" and matches, "table" is too short.
  EXPECT_TRUE(xml_tagis("TableDataX", "tabledata"));
  EXPECT_FALSE(xml_tagis("table", "tabledata"));
}

TEST(XmlTable, VsysText) {
  bmtest::ScopedContext ctx;
  TableHandle t = tb_fromxml("vsys", kVsys);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(tb_object(t)->kind, 'X');
  EXPECT_EQ(tb_object(t)->name, "vsys");
  // The path is made from the name given to tb_fromxml plus ".t"; the description keeps its own
  // name, "sys", from the text.
  EXPECT_EQ(tb_object(t)->description_path, "vsys.t");
  EXPECT_EQ(tb_object(t)->descriptions.front()->name, "sys");
  EXPECT_EQ(tb_object(t)->record_length, 20);
  // The text has no tabledata element, which is allowed and gives a table with fields but no
  // records.
  EXPECT_EQ(tb_used(t), 0);
  const char* names[] = {"LHX", "LHY", "X", "Y", "PAGE"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const FieldDescriptor* f = tb_field(t, i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->NAME, names[i]);
    EXPECT_EQ(f->label, names[i]);
    // The fields lie one behind the other without gaps, so field i starts at 4 * i and PAGE at 16.
    EXPECT_EQ(f->offset, 4 * i);
    EXPECT_EQ(f->IDNO, i + 1);
    // Type N alone does not make a binary number; without a SPEC1 letter the value is stored as
    // text.
    EXPECT_EQ(f->storage_kind, StorageKind::kText);
  }
  // The declared 17 bytes are used up completely by the five labels and their terminating zeros.
  EXPECT_EQ(tb_object(t)->descriptions.front()->label_used, 17);
  EXPECT_EQ(tb_find("vsys.t"), t);
}

TEST(XmlTable, VtableCases) {
  struct Case {
    const char* name;
    std::string text;
    bool builds;
    // What dump() returns. The declared record count decides how many records there are: 3
    // declared and 2 given leaves a blank third, "|0|0;", while 1 declared and 2 given fails the
    // build. A field that is not mentioned is blank or 0, and a self-closing F gives 1. An entity
    // is decoded once, so "&amp;lt;" ends as "&lt;".
    const char* records;
  } cases[] = {
      {"entities and a line break",
       vtable("<tabledata name=\"job\" recordcount=\"1\"><record><ADDR>Main &amp; Co\n</ADDR><N>7</N></record>"
              "</tabledata>"),
       true, "Main & Co|7|0;"},
      {"double-encoded stays once decoded",
       vtable("<tabledata name=\"job\" recordcount=\"1\"><record><ADDR>&amp;lt;&acute;</ADDR></record></tabledata>"),
       true, "&lt;\xB4|0|0;"},
      {"self-closing and unknown elements",
       vtable("<tabledata name=\"job\" recordcount=\"2\"><record><ADDR/><F/><ZZ>x</ZZ><N>3</N></record>"
              "<record><ADDR>b</ADDR></record></tabledata>"),
       true, "|3|1;b|0|0;"},
      {"fewer records than declared",
       vtable("<tabledata name=\"job\" recordcount=\"3\"><record><ADDR>a</ADDR></record>"
              "<record><ADDR>b</ADDR></record></tabledata>"),
       true, "a|0|0;b|0|0;|0|0;"},
      {"more records than declared",
       vtable("<tabledata name=\"job\" recordcount=\"1\"><record><ADDR>a</ADDR></record>"
              "<record><ADDR>b</ADDR></record></tabledata>"),
       false, ""},
      {"no tabledata", vtable(""), true, ""},
      {"tabledata start tag without a blank after its name", vtable("<tabledata>\n</tabledata>"), false, ""},
      {"tabledata not closed", vtable("<tabledata name=\"job\" recordcount=\"1\"><record><ADDR>a</ADDR></record>"),
       false, ""},
      {"absurd record count", vtable("<tabledata name=\"job\" recordcount=\"999999999\"></tabledata>"), false, ""},
      {"no vtable", "<tabledesc name=\"d\" fieldcount=\"0\" labelsize=\"0\"></tabledesc>", false, ""},
      {"attributes by position, not by name",
       "<vtable><tabledesc fieldcount=\"1\" name=\"d\" labelsize=\"4\"><record><NAME>A</NAME><LEN>2</LEN>"
       "<LABEL>A</LABEL></record></tabledesc></vtable>",
       false, ""},
      {"more rows than the field count",
       "<vtable><tabledesc name=\"d\" fieldcount=\"1\" labelsize=\"8\"><record><NAME>A</NAME><LEN>2</LEN></record>"
       "<record><NAME>B</NAME><LEN>2</LEN></record></tabledesc></vtable>",
       false, ""},
      {"labels beyond the label store",
       "<vtable><tabledesc name=\"d\" fieldcount=\"1\" labelsize=\"2\"><record><NAME>A</NAME><LEN>2</LEN>"
       "<LABEL>long</LABEL></record></tabledesc></vtable>",
       false, ""},
      {"missing /vtable", "<vtable><tabledesc name=\"d\" fieldcount=\"0\" labelsize=\"0\"></tabledesc>", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new context for each case, so that the table count starts at 0 and a table from an earlier
    // case cannot be counted here.
    bmtest::ScopedContext ctx;
    TableHandle t = tb_fromxml("job", c.text);
    EXPECT_EQ(t != nullptr, c.builds);
    EXPECT_EQ(tb_count(), c.builds ? 1 : 0);  // a failed build leaves nothing behind
    // dump() reads fields 0 to 2 without asking, so it may run only on a table that was built and
    // has these three fields.
    if (t && tb_fieldcount(t) == 3) {
      EXPECT_EQ(dump(t), c.records);
      // Loaded records leave the line end mode at 2. The case without tabledata expects an empty
      // dump, so its first character is the terminating zero and 0 is wanted.
      EXPECT_EQ(tb_object(t)->line_end_mode, c.records[0] ? 2 : 0);
    }
  }
}

TEST(XmlTable, DataFileWriteReadWriteSameBytes) {
  bmtest::ScopedContext ctx;
  TableHandle t = tb_fromxml("job", vtable(""));
  ASSERT_NE(t, nullptr);
  // The table came from a description without data, so it has no room until this call; the appends
  // below need three places.
  tb_grow(t, 3);
  // The rows cover what the writer treats differently: an empty text field, characters that need
  // entities, and 65535, the largest value a 16-bit field can hold.
  const char* rows[][3] = {{"", "5", "1"}, {"a<b", "0", "0"}, {"\"q\" & \xB4", "65535", "1"}};
  for (auto& r : rows) {
    EXPECT_EQ(tb_clear(t), TbResult::kOk);
    for (int i = 0; i < 3; ++i) tb_set(t, i, r[i]);
    EXPECT_EQ(tb_append(t), TbResult::kOk);
  }
  // The name is given without ".xml"; saving and loading both add it, so the file is
  // "job.tab.xml".
  ASSERT_EQ(tb_savexml(t, "job.tab"), 0);
  const std::string written = read_file(ctx / "job.tab.xml");
  // An empty field is left out of its record, so the first one has no ADDR element, while a 0 is
  // written. The file ends without a line break after the closing tag.
  EXPECT_EQ(written,
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"job\" recordcount=\"3\">\n"
            "<record>\n<N>5</N>\n<F>1</F>\n</record>\n"
            "<record>\n<ADDR>a&lt;b</ADDR>\n<N>0</N>\n<F>0</F>\n</record>\n"
            "<record>\n<ADDR>&quot;q&quot; &amp; &acute;</ADDR>\n<N>65535</N>\n<F>1</F>\n</record>\n"
            "</tabledata>");
  TableHandle u = tb_fromxml("other", vtable(""));
  ASSERT_EQ(tb_loadxml(u, 0, "job.tab"), 0);
  EXPECT_EQ(tb_used(u), 3);
  // Table t was never loaded from data and wrote plain LF. Loading sets mode 2, and a table in
  // that mode writes CR LF.
  EXPECT_EQ(tb_object(u)->line_end_mode, 2);
  EXPECT_EQ(dump(u), dump(t));
  // The table name goes into the tabledata tag, so it has to be "job" again before the bytes can
  // be compared.
  tb_object(u)->name = "job";
  ASSERT_EQ(tb_savexml(u, "again.tab"), 0);
  std::string crlf = written;
  // After the insert the line feed sits at p + 1. Stepping by 2 gets past it; a smaller step would
  // find the same line feed again and never end.
  for (size_t p = 0; (p = crlf.find('\n', p)) != std::string::npos; p += 2) crlf.insert(p, "\r");
  EXPECT_EQ(read_file(ctx / "again.tab.xml"), crlf);
  TableHandle w = tb_fromxml("third", vtable(""));
  ASSERT_EQ(tb_loadxml(w, 10, "again.tab"), 0);
  // The second argument sets the room for records and is not added to those in the file: 10 places
  // for 3 records, not 13.
  EXPECT_EQ(tb_capacity(w), 10);
  tb_object(w)->name = "job";
  ASSERT_EQ(tb_savexml(w, "third.tab"), 0);
  // From here on the bytes no longer change: a file with CR LF, loaded and saved again, comes out
  // identical.
  EXPECT_EQ(read_file(ctx / "third.tab.xml"), crlf);
}

TEST(XmlTable, LoadResults) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    // The codes tell how far the load got: 1 when the text does not start with a declaration, 2
    // when no tabledata follows it, and 4 when the file is missing or its records cannot be read
    // to the end. The long element name has 19 letters, above the tag reader's limit of 17, and so
    // ends in 4 as well.
    int result;
  } cases[] = {
      {"no file", nullptr, 4},
      {"no declaration", "<tabledata name=\"x\" recordcount=\"0\"></tabledata>", 1},
      {"no tabledata", "<?xml version=\"1.0\"?><vtable>", 2},
      {"not ended", "<?xml version=\"1.0\"?><tabledata name=\"x\" recordcount=\"1\"><record></record>", 4},
      {"long element name",
       "<?xml?><tabledata name=\"x\" recordcount=\"1\"><record><ABCDEFGHIJKLMNOPQRS>1"
       "</ABCDEFGHIJKLMNOPQRS></record></tabledata>",
       4},
      {"good", "<?xml?><tabledata name=\"x\" recordcount=\"1\"><record><N>2</N></record></tabledata>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::ScopedContext ctx;
    if (c.file) write_file(ctx / "d.tab.xml", c.file);
    TableHandle t = tb_fromxml("job", vtable(""));
    // The table has the fields but no room; the load has to make the places itself, as the good
    // case with one record shows.
    EXPECT_EQ(tb_loadxml(t, 0, "d.tab"), c.result);
  }
}

TEST(XmlEscape, EntitiesAndBound) {
  // The apostrophe has no entity here and passes through unchanged.
  EXPECT_EQ(xml_escape("a<b>&\"\xB4'"), "a&lt;b&gt;&amp;&quot;&acute;'");
  // The output is bounded: plain text is cut at 4994 characters. The next check does the same with
  // entities, where 3000 ampersands would need 15000 characters and must still stay within 5000.
  EXPECT_EQ(xml_escape(std::string(6000, 'x')).size(), 4994u);
  EXPECT_LE(xml_escape(std::string(3000, '&')).size(), 5000u);
  std::string s = "&amp;lt; &lt;&gt;&quot;&acute;&nbsp;&";
  // Decoding is a single pass, so the "&lt;" that comes out of "&amp;lt;" is not decoded again.
  // Unknown entities such as "&nbsp;" and a lone ampersand are kept as they are.
  xml_unescape(s);
  EXPECT_EQ(s, "&lt; <>\"\xB4&nbsp;&");
}

TEST(XmlTable, VtableTextRoundTrip) {
  bmtest::ScopedContext ctx;
  TableHandle t = storetest::make_table({{"NAME", "C", "12", "R"},
                                         {"QTY", "N", "-6.2", "m"},
                                         {"ON", "L", "1", "b"},
                                         {"CODE", "C", "5", "uB"},
                                         {"N16", "N", "5.", "iX*"}},
                                        "items");
  tb_grow(t, 2);
  // The values are chosen to come back changed or not at all: a text shorter than its
  // right-aligned field, a packed decimal, and 70000, which does not fit in 16 bits.
  const char* rows[][5] = {{"Ax & <b>", "-12.5", "1", "12-3", "7"}, {"", "", "0", "", "70000"}};
  for (auto& r : rows) {
    EXPECT_EQ(tb_clear(t), TbResult::kOk);
    for (int i = 0; i < 5; ++i) tb_set(t, i, r[i]);
    EXPECT_EQ(tb_append(t), TbResult::kOk);
  }
  const std::string text = tb_toxml(t);
  TableHandle u = tb_fromxml("items", text);
  // On failure the generated text is printed, since it is the input that could not be read.
  ASSERT_NE(u, nullptr) << text;
  ASSERT_EQ(tb_fieldcount(u), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const FieldDescriptor* a = tb_field(t, i);
    const FieldDescriptor* b = tb_field(u, i);
    EXPECT_EQ(b->NAME, a->NAME);
    EXPECT_EQ(b->LEN, a->LEN);
    EXPECT_EQ(b->decimals, a->decimals);
    EXPECT_EQ(b->flags, a->flags);
    EXPECT_EQ(b->storage_kind, a->storage_kind);
    EXPECT_EQ(b->label, a->label);
  }
  // the XML text carries no packed decimals (their text form is left out of records)
  ASSERT_EQ(tb_used(u), 2);
  EXPECT_EQ(tb_first(u), TbResult::kOk);
  // Eight characters right-aligned in a field of 12 come back with four blanks in front.
  EXPECT_EQ(tb_get(u, 0), "    Ax & <b>");
  // QTY held "-12.5" in the first table; its value is not in the text, so the field is empty here.
  EXPECT_EQ(tb_get(u, 1), "");
  EXPECT_EQ(tb_get(u, 3), " 12-3");  // right-aligned in six positions
  EXPECT_EQ(tb_next(u), TbResult::kOk);
  // Only the low 16 bits are stored: 70000 - 65536 = 4464.
  EXPECT_EQ(tb_get(u, 4), "4464");
  // What is lost, is lost in the first pass: the table read back produces the same text again,
  // character for character.
  EXPECT_EQ(tb_toxml(u), text);
}
