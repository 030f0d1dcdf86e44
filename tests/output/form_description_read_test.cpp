// vformat reader: entries, items and sections as the fields of a document give them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logical_dirs.h"
#include "output/form_description.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace output;

namespace {

// Feeds small vformat texts to form_read and compares the resulting FormDescription with values
// worked out by hand. Document-level tests go through read(), which wraps a body in the root
// element and fills form_; item tests go through item(), which wraps the children of one item in a
// complete document and hands back the parsed item. The larger tests are tables of cases whose
// loops start each row with a fresh description, so no row sees what another left behind. Rows and
// pool sizes in the texts matter as much as the fields, since entries beyond them are dropped
// while the read still returns 0.
class FormReadTest : public ::testing::Test {
 protected:
  // Reads a document into form_; the read's result.
  int read(const std::string& body) { return form_read(form_, "test", "<vformat>" + body + "</vformat>"); }

  // The first item of a one-item section made of the given children.
  FormItem item(const std::string& children) {
    // A local description keeps form_ untouched and starts each call empty. It is gone when the
    // helper returns, so the item is handed back by value rather than as a pointer into a section.
    FormDescription f;
    // The file named "first" is what a field name without a table falls back to. Five rows and 500
    // pool bytes leave ample room, so an item is not lost to the limits that the section tests
    // check.
    std::string doc =
        "<vformat><files><filesitem><name>first</name></filesitem></files>"
        "<form name=\"S\" rows=\"5\" size=\"500\"><formitem>" +
        children + "</formitem></form></vformat>";
    EXPECT_EQ(form_read(f, "item", doc), 0);
    EXPECT_EQ(f.sections.size(), 1u);
    // EXPECT lets the function run on, and ASSERT cannot be used in a function that returns a
    // value. This guard therefore prevents indexing an empty list after a failed read; the caller
    // then checks a default item.
    if (f.sections.empty() || f.sections[0]->items.empty()) return {};
    return f.sections[0]->items[0];
  }

  // Declared before form_, so it is constructed first and destroyed last: the description lives
  // entirely within the context.
  bmtest::ScopedContext ctx_;
  FormDescription form_;
};

// Ids run through digits, capitals and small letters: 'Z' is 10 + 25 = 35 and 'z' is 36 + 25 = 61.
// Other characters give 0, the same answer as '0', so a caller cannot tell them apart by the
// result.
TEST_F(FormReadTest, EntryIds) {
  struct Case {
    char c;
    int id;
  };
  // '\xC4' lies outside ASCII and is negative where char is signed, so it catches a lookup that
  // uses the character directly as an index.
  const Case cases[] = {{'0', 0},  {'9', 9}, {'A', 10}, {'Z', 35},  {'a', 36},
                        {'z', 61}, {'-', 0}, {' ', 0},  {'\xC4', 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.c));
    EXPECT_EQ(form_id_code(c.c), c.id);
  }
}

TEST_F(FormReadTest, Colours) {
  struct Case {
    const char* value;
    uint32_t colour;
  };
  // Colours keep red in the lowest byte and blue in the highest: red is 0x0000FF, blue 0xFF0000.
  // Names are case-sensitive, numbers may be decimal (65280 is 0x00FF00) or hex with a small "0x",
  // and whatever is not understood becomes 0, which is also black.
  const Case cases[] = {
      {"0xFF", 0x0000FF},
      {"lightgray", 0xC0C0C0},
      {"purple", 0},
      {"white", 0xFFFFFF},
      {"blue", 0xFF0000},
      {"lightblue", 0xFFFF80},
      {"green", 0x00FF00},
      {"lightgreen", 0x80FF80},
      {"red", 0x0000FF},
      {"yellow", 0x00FFFF},
      {"lightyellow", 0x80FFFF},
      {"cyan", 0xFFFF00},
      {"magenta", 0xFF00FF},
      {"gray", 0x808080},
      {"black", 0},
      {"Red", 0},
      {"65280", 0x00FF00},
      {"0x00ff00", 0x00FF00},
      {"", 0},
      {"0X10", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    FormDescription f;
    // rows="1" is needed: without it no entry is kept, and the size check below would fail.
    std::string doc = std::string("<vformat><color rows=\"1\"><coloritem><id>a</id><color>") + c.value +
                      "</color></coloritem></color></vformat>";
    ASSERT_EQ(form_read(f, "c", doc), 0);
    // ASSERT rather than EXPECT, because the next lines index the first entry. A failure here ends
    // the whole test, so later rows are not tried.
    ASSERT_EQ(f.colours.size(), 1u);
    EXPECT_EQ(f.colours[0].id, 36);
    EXPECT_EQ(f.colours[0].colour, c.colour);
  }
}

TEST_F(FormReadTest, ItemFields) {
  struct Case {
    const char* name;
    std::string children;
    // A plain function pointer is enough because the lambdas capture nothing. They see just the
    // item passed in, not the fixture.
    void (*check)(const FormItem&);
  };
  const Case cases[] = {
      {"x with hundredths", "<x>3.25</x>",
       [](const FormItem& i) {
         EXPECT_EQ(i.x, 3);
         EXPECT_EQ(i.x_hundredths, 25);
       }},
      {"x 3.5 is only 5 hundredths", "<x>3.5</x><cx>7.50</cx>",
       [](const FormItem& i) {
         EXPECT_EQ(i.x, 3);
         // The digits after the dot are read as a whole number and not scaled: "3.5" gives 5,
         // while "7.50" gives 50. A document that means one half has to write two digits.
         EXPECT_EQ(i.x_hundredths, 5);
         EXPECT_EQ(i.width, 7);
         EXPECT_EQ(i.width_hundredths, 50);
       }},
      {"negative x and y after cy", "<cy>4</cy><y>2.1</y><x>-10</x>",
       [](const FormItem& i) {
         EXPECT_EQ(i.x, -10);
         EXPECT_EQ(i.height, 4);
         EXPECT_EQ(i.y, 4);  // "y=" is found inside "cy=" first
         // The value found is the 4 of cy, which has no dot, so the hundredths stay 0; the .1 of
         // the real y is never reached.
         EXPECT_EQ(i.y_hundredths, 0);
       }},
      {"nameid before id takes the number from nameid", "<nameid>7(3)</nameid><id>9</id>",
       [](const FormItem& i) {
         // The search for "id=" hits the end of "nameid=" first, so 7 is read and the 9 of the
         // later id is ignored. Field order in a document therefore changes the result.
         EXPECT_EQ(i.number, 7);
         EXPECT_EQ(i.tag, "7");
         EXPECT_EQ(i.tag_number, 3);
       }},
      {"id 1 and tag", "<id>1</id><nameid>amount(12)</nameid>",
       [](const FormItem& i) {
         // Ids 1 and 2 are moved up by 4, to 5 and 6, whereas the 7 in the row above stays 7.
         EXPECT_EQ(i.number, 5);
         EXPECT_EQ(i.tag, "amount");
         EXPECT_EQ(i.tag_number, 12);
       }},
      {"id 2", "<id>2</id><nameid>-</nameid>",
       [](const FormItem& i) {
         EXPECT_EQ(i.number, 6);
         EXPECT_EQ(i.tag, "");
       }},
      {"id dash", "<id>-</id><nameid>averyveryverylongtagname</nameid>",
       [](const FormItem& i) {
         EXPECT_EQ(i.number, 0);
         // Tags are cut to 15 characters.
         EXPECT_EQ(i.tag, "averyveryverylo");
       }},
      {"label not last absorbs the fields after it", "<label>Total</label><x>4</x><type>T</type>",
       [](const FormItem& i) {
         // The fields are joined as "name=value" with commas, and a label may hold commas itself,
         // so it is read to the end of the joined text. A label has to come last to stay free of
         // other fields.
         EXPECT_EQ(i.text, "Total,x=4,type=T");
         EXPECT_EQ(i.type, uint32_t('T'));  // the fields are still found by their names
         EXPECT_EQ(i.x, 4);
       }},
      {"label trimmed and unquoted", "<type>T</type><label>  \"Sum: \"  </label>",
       [](const FormItem& i) { EXPECT_EQ(i.text, "Sum: "); }},
      {"label with only a leading quote", "<label>\"open</label>",
       [](const FormItem& i) { EXPECT_EQ(i.text, "open"); }},
      {"label quoted through entities", "<label>&quot;x&quot;</label>",
       [](const FormItem& i) { EXPECT_EQ(i.text, "x"); }},
      {"label with commas", "<type>T</type><label>a,b,c</label>",
       [](const FormItem& i) {
         EXPECT_EQ(i.text, "a,b,c");
         EXPECT_EQ(i.second_text, "");
       }},
      {"OB splits its label at the first comma", "<type>OB</type><label>Yes,1,2</label>",
       [](const FormItem& i) {
         // Two-letter types are packed with the first letter in the higher byte: 79 * 256 + 66 =
         // 20290. A one-letter type is just its character code.
         EXPECT_EQ(i.type, uint32_t('O' * 256 + 'B'));
         EXPECT_EQ(i.text, "Yes");
         // The split happens once, so later commas stay in the second text. The T row above keeps
         // the same kind of label whole, which shows that the type decides.
         EXPECT_EQ(i.second_text, "1,2");
       }},
      {"fieldname table and field", "<fieldname>cust.name</fieldname>",
       [](const FormItem& i) {
         EXPECT_EQ(i.has_field, 1);
         EXPECT_EQ(i.table_name, "cust");
         EXPECT_EQ(i.field_name, "name");
       }},
      {"fieldname alone takes the first file", "<fieldname>name</fieldname>",
       [](const FormItem& i) {
         EXPECT_EQ(i.table_name, "first");
         EXPECT_EQ(i.field_name, "name");
       }},
      {"fieldname split at the last dot, names cut", "<fieldname>dir.customers2026.a_very_long_field</fieldname>",
       [](const FormItem& i) {
         // The table part has 17 characters and is cut to 14; the field part is cut to 12. The
         // split comes first, so the cut cannot move a character from one name to the other.
         EXPECT_EQ(i.table_name, "dir.customers2");
         EXPECT_EQ(i.field_name, "a_very_long_");
       }},
      {"fieldname dash", "<fieldname>-</fieldname>",
       [](const FormItem& i) {
         EXPECT_EQ(i.has_field, 0);
         EXPECT_EQ(i.field_name, "");
       }},
      {"spec N5 integer", "<spec>N5</spec>",
       [](const FormItem& i) {
         // N alone does not settle the kind: 5 digits without decimals make an integer, while 12
         // digits or a positive count of decimals make a decimal.
         EXPECT_EQ(i.value_kind, ItemValueKind::kInteger);
         EXPECT_EQ(i.digits, 5);
         EXPECT_EQ(i.decimals, 0);
         EXPECT_EQ(i.left_flag, 0);
       }},
      {"spec N12 decimal", "<spec>N12</spec>",
       [](const FormItem& i) { EXPECT_EQ(i.value_kind, ItemValueKind::kDecimal); }},
      {"spec N5.2 decimal with 2", "<spec>N5.2</spec>",
       [](const FormItem& i) {
         EXPECT_EQ(i.value_kind, ItemValueKind::kDecimal);
         EXPECT_EQ(i.decimals, 2);
       }},
      {"spec N5. decimals -1", "<spec>N5.</spec>",
       [](const FormItem& i) {
         // A dot with nothing behind it gives -1, distinct from the 0 of no dot at all. The kind
         // must depend on decimals above 0; a test for nonzero would turn this row into a decimal.
         EXPECT_EQ(i.decimals, -1);
         EXPECT_EQ(i.value_kind, ItemValueKind::kInteger);
       }},
      {"spec N5.0 integer", "<spec>N5.0</spec>",
       [](const FormItem& i) { EXPECT_EQ(i.value_kind, ItemValueKind::kInteger); }},
      {"spec left flag", "<spec>C-20</spec>",
       [](const FormItem& i) {
         EXPECT_EQ(i.value_kind, ItemValueKind::kText);
         // The dash sets the flag and is not a sign, so digits stays 20 and not -20.
         EXPECT_EQ(i.left_flag, 1);
         EXPECT_EQ(i.digits, 20);
       }},
      {"spec L", "<spec>L1</spec>", [](const FormItem& i) { EXPECT_EQ(i.value_kind, ItemValueKind::kLogical); }},
      {"no spec", "<type>T</type>",
       [](const FormItem& i) {
         EXPECT_EQ(i.value_kind, ItemValueKind::kText);
         EXPECT_EQ(i.type, uint32_t('T'));
       }},
      {"flags2 pairs", "<flags2>F1CaDBHzP2B3EeMm</flags2>",
       [](const FormItem& i) {
         // The text is taken two characters at a time, a letter and then an id. That is why the B
         // in "DB" is background colour 11, while the B in "B3" selects the bar.
         EXPECT_EQ(i.font, 1);
         EXPECT_EQ(i.text_colour, 36);
         EXPECT_EQ(i.background_colour, 11);
         EXPECT_EQ(i.brush, 61);
         EXPECT_EQ(i.pen, 2);
         EXPECT_EQ(i.bar, 3);
         EXPECT_EQ(i.e, 40);
         EXPECT_EQ(i.m, 48);
       }},
      {"flags2 other letters with their id, dash ends", "<flags2>XFF2-C3</flags2>",
       [](const FormItem& i) {
         // The unknown X still consumes the F after it, so the next pair is F2 and the font is 2.
         // Skipping X alone would read "FF" and give 15. The dash stops the scan before C3.
         EXPECT_EQ(i.font, 2);
         EXPECT_EQ(i.text_colour, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(item(c.children));
  }
}

TEST_F(FormReadTest, Flags1) {
  struct Case {
    const char* type;
    const char* flags;
    uint32_t layout;
    uint32_t style;
    int first_number;
  };
  // Defaults depend on the type, and letters are applied in order: for T, "t" removes 0x20 and
  // sets style 0x10, and a following "T" brings 0x20 back without clearing the style. SCX yields
  // different bits for BM and r. The first run of digits becomes first_number, so R12C34 gives 12,
  // and an oversized number stops at 2147483647.
  const Case cases[] = {
      {"D", "RCN", 0x1 | 0x2 | 0x4 | 0x80000, 0, 0},
      {"D", "p", 0, 0, 0},
      {"T", "", 0x20, 0, 0},
      {"T", "t", 0, 0x10, 0},
      {"l", "VXTrohAvKHDGP*ULOx", 0x40FFF338, 0x2 | 0x40, 0},
      {"l", "mhsjteoZWzwMEF", 0x4000 | 0x200,
       0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x10000 | 0x20000, 0},
      {"BM", "SCX", 0x1 | 0x2 | 0x4 | 0x10, 0, 0},
      {"r", "SCX", 0x2 | 0x10, 0, 0},
      {"t", "R12C34", 0x3, 0, 12},
      {"RB", "t", 0x80000, 0x10, 0},
      {"I3", "", 0x20 | 0x80000, 0, 0},
      {"T", "tT", 0x20, 0x10, 0},
      {"T", "99999999999", 0x20, 0, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.flags);
    FormItem i = item(std::string("<type>") + c.type + "</type><flags1>" + c.flags + "</flags1>");
    EXPECT_EQ(i.flags, c.layout) << std::hex << i.flags;
    EXPECT_EQ(i.style_flags, c.style) << std::hex << i.style_flags;
    EXPECT_EQ(i.first_number, c.first_number);
  }
}

TEST_F(FormReadTest, Sections) {
  ASSERT_EQ(read("<form name=\"HEAD\" text=\"Page head\" rows=\"2\" size=\"100\">"
                 "<formitem><id>3</id><label>one</label></formitem>"
                 "<formitem><id>9</id><label>two</label></formitem>"
                 "<formitem><id>4</id><label>three</label></formitem></form>"
                 "<form name=\"HEAD\" rows=\"9\"><formitem><label>four</label></formitem></form>"
                 "<form name=\"BODY_SECTION_LONG\" text=\"b\" size=\"9\">"
                 "<formitem><label>1234</label></formitem><formitem><label>5678</label></formitem></form>"
                 "<form><formitem><label>abc</label></formitem></form>"),
            0);
  // Four containers give three sections, because the second HEAD continues the first instead of
  // opening its own.
  ASSERT_EQ(form_.sections.size(), 3u);
  const FormSection& head = *form_.sections[0];
  EXPECT_EQ(head.tag, FormSection::kMarker);
  EXPECT_EQ(head.name, "HEAD");
  EXPECT_EQ(head.text, "Page head");
  // The rows="9" of the continuing container does not enlarge the section; the first container
  // fixed the capacity.
  EXPECT_EQ(head.item_capacity, 2);
  ASSERT_EQ(head.items.size(), 2u);  // the third item and the next container's item do not fit
  EXPECT_EQ(head.items[0].text, "one");
  EXPECT_EQ(head.items[1].text, "two");
  // One above the largest id kept, which is 9.
  EXPECT_EQ(head.highest_number, 10);
  // Each text takes its length plus a terminating zero: 4 bytes for "one" and 4 for "two".
  EXPECT_EQ(head.pool_used, 8u);

  const FormSection& body = *form_.sections[1];
  EXPECT_EQ(body.name, "BODY_SECTION");  // cut at 12
  EXPECT_EQ(body.item_capacity, 1);      // at least 1
  EXPECT_EQ(body.pool_size, 9u);
  // The second item fails both limits: there is one row, and 5 + 5 bytes exceed the pool of 9.
  ASSERT_EQ(body.items.size(), 1u);

  const FormSection& unnamed = *form_.sections[2];
  EXPECT_EQ(unnamed.name, "");
  EXPECT_EQ(unnamed.pool_size, 1u);
  EXPECT_TRUE(unnamed.items.empty());  // its text does not fit the one-byte pool

  // An empty name asks for the first section, not for the unnamed third one.
  EXPECT_EQ(form_section(form_, ""), form_.sections[0].get());
  EXPECT_EQ(form_section(form_, "BODY_SECTION"), form_.sections[1].get());
  EXPECT_EQ(form_section(form_, "body_section"), nullptr);
  EXPECT_EQ(form_section(form_, "NONE"), nullptr);
}

// "toolong" needs 8 bytes of a pool of 5 and is dropped without using a row or any bytes. "ok"
// then takes 3, and "no" would need 6 in total. With three rows available, only the pool decides
// here.
TEST_F(FormReadTest, PoolTooSmallForOneItemKeepsTheNext) {
  ASSERT_EQ(read("<form name=\"S\" rows=\"3\" size=\"5\"><formitem><label>toolong</label></formitem>"
                 "<formitem><label>ok</label></formitem><formitem><label>no</label></formitem></form>"),
            0);
  ASSERT_EQ(form_.sections.size(), 1u);
  ASSERT_EQ(form_.sections[0]->items.size(), 1u);
  EXPECT_EQ(form_.sections[0]->items[0].text, "ok");
  EXPECT_EQ(form_.sections[0]->pool_used, 3u);
}

TEST_F(FormReadTest, ListsKeepTheirRows) {
  std::string files;
  for (int i = 0; i < 45; ++i) files += "<filesitem><name>t" + std::to_string(i) + "</name></filesitem>";
  // The containers stand in the order the reader demands; swapping two of them would fail the
  // read. Surplus fonts and pens are given on purpose to show that they are dropped without an
  // error.
  ASSERT_EQ(read("<files>" + files +
                 "</files>"
                 "<font rows=\"1\"><fontitem><id>1</id><height>12</height><width>5</width><escape>900</escape>"
                 "<orientation>450</orientation><weight>700</weight><italic>1</italic><underline>257</underline>"
                 "<strikeout>1</strikeout><charset>238</charset><outprecision>3</outprecision>"
                 "<clipprecision>2</clipprecision><quality>5</quality><pitchandfamily>49</pitchandfamily>"
                 "<name>A face name longer than thirty-one characters</name></fontitem>"
                 "<fontitem><id>2</id></fontitem></font>"
                 "<color><coloritem><id>1</id><color>red</color></coloritem></color>"
                 "<brush rows=\"5\" size=\"12\">"
                 "<brushitem><id>1</id><type>0</type><pattern>yellow</pattern></brushitem>"
                 "<brushitem><id>2</id><type>1</type><pattern>dots.bmp</pattern></brushitem>"
                 "<brushitem><id>3</id><type>2</type><pattern>lines.bmp</pattern></brushitem>"
                 "<brushitem><id>4</id><type>7</type><pattern>0xFF</pattern></brushitem>"
                 "<brushitem><id>5</id><type>3</type><pattern>ab</pattern></brushitem></brush>"
                 "<pen rows=\"1\"><penitem><id>P</id><type>2</type><size>3</size><color>blue</color></penitem>"
                 "<penitem><id>Q</id></penitem></pen>"
                 "<bar rows=\"2\"><baritem><id>1</id><mode>B</mode><type>C128</type><arg1>100</arg1>"
                 "<arg2>2</arg2><arg3>-3</arg3><arg4>4</arg4><height>15</height><flags>1</flags></baritem></bar>"),
            0);
  ASSERT_EQ(form_.files.size(), 40u);  // at most 40 tables
  EXPECT_EQ(form_.files[39].table_name, "t39");
  EXPECT_EQ(form_.files[39].index, 39);

  ASSERT_EQ(form_.fonts.size(), 1u);
  const platform::LogicalFont& lf = form_.fonts[0].font;
  EXPECT_EQ(lf.height, 12);  // points until the fonts are made
  EXPECT_EQ(lf.width, 5);
  EXPECT_EQ(lf.escapement, 900);
  EXPECT_EQ(lf.orientation, 450);
  EXPECT_EQ(lf.weight, 700);
  EXPECT_TRUE(lf.italic);
  EXPECT_TRUE(lf.underline);  // 257 as a byte is 1
  EXPECT_TRUE(lf.strike_out);
  EXPECT_EQ(lf.char_set, 238);
  EXPECT_EQ(lf.out_precision, 3);
  EXPECT_EQ(lf.clip_precision, 2);
  EXPECT_EQ(lf.quality, 5);
  EXPECT_EQ(lf.pitch_and_family, 49);
  // Cut to 31 characters, which leaves room for the terminator in a 32-character face name.
  EXPECT_EQ(lf.face_name, "A face name longer than thirty-");

  EXPECT_TRUE(form_.colours.empty());  // no rows reserved

  ASSERT_EQ(form_.brushes.size(), 5u);
  // Types 0 and 7 have their pattern read as a colour, while types 1, 2 and 3 keep it as text and
  // take pool bytes for it.
  EXPECT_EQ(form_.brushes[0].colour, 0x00FFFFu);
  EXPECT_EQ(form_.brushes[1].pattern, "dots.bmp");  // 9 of 12 pool bytes
  // "lines.bmp" needs 10 bytes with 3 left. Unlike a form item whose text does not fit, the brush
  // stays in the list with an empty pattern.
  EXPECT_EQ(form_.brushes[2].pattern, "");          // no room left
  EXPECT_EQ(form_.brushes[3].type, 7);
  EXPECT_EQ(form_.brushes[3].colour, 0xFFu);
  EXPECT_EQ(form_.brushes[4].pattern, "ab");  // 3 more bytes fit
  EXPECT_EQ(form_.pattern_pool_used, 12u);

  ASSERT_EQ(form_.pens.size(), 1u);
  // 'P' is 10 + 15 = 25. Pen Q would be 26, but there is one row, so the lookup of 26 below finds
  // nothing.
  EXPECT_EQ(form_.pens[0].id, 25);
  EXPECT_EQ(form_.pens[0].style, 2);
  EXPECT_EQ(form_.pens[0].width, 3);
  EXPECT_EQ(form_.pens[0].colour, 0xFF0000u);

  ASSERT_EQ(form_.bars.size(), 1u);
  const FormBar& b = form_.bars[0];
  EXPECT_EQ(b.id, 1);
  EXPECT_EQ(b.mode, 11);
  EXPECT_EQ(b.type, 'C');
  EXPECT_EQ(b.args, (std::array<int, 4>{100, 2, -3, 4}));
  EXPECT_EQ(b.height, 15);
  EXPECT_EQ(b.flags, 1);

  EXPECT_EQ(form_colour(form_, 1), nullptr);
  EXPECT_EQ(form_pen(form_, 25), &form_.pens[0]);
  EXPECT_EQ(form_pen(form_, 26), nullptr);
  EXPECT_EQ(form_font(form_, 1), &form_.fonts[0]);
  EXPECT_EQ(form_font(form_, 2), nullptr);
  EXPECT_EQ(form_bar(form_, 1), &form_.bars[0]);
  EXPECT_EQ(form_bar(form_, 0), nullptr);
}

TEST_F(FormReadTest, WholeDocument) {
  std::string pictures = ctx_ / "pictures";
  bmtest::make_dirs(pictures);
  // The directory has to exist and be set before the read, because reading the sample writes its
  // picture there; the last check of this test opens that file.
  ld_set(LogicalDir::kDirBMP, pictures);
  std::string text = bmtest::read_file(std::string(BM_TEST_DATA) + "/forms/sample.vformat");
  ASSERT_EQ(form_read(form_, "invoice", text), 0);
  EXPECT_EQ(form_.mode, 9);
  EXPECT_EQ(form_.type, 'C');
  EXPECT_EQ(form_.name, "invoice");
  EXPECT_EQ(form_.version, "");  // the root's attributes are not passed on
  EXPECT_EQ(form_.files.size(), 2u);
  EXPECT_EQ(form_.fonts.size(), 2u);
  // This id is the letter B, and it is what the first MAIN item's font value of 11 refers to.
  EXPECT_EQ(form_.fonts[1].id, 11);
  EXPECT_EQ(form_.fonts[1].font.face_name, "Courier New");
  EXPECT_EQ(form_.colours.size(), 3u);
  EXPECT_EQ(form_.brushes.size(), 2u);
  EXPECT_EQ(form_.pens.size(), 1u);
  EXPECT_EQ(form_.bars.size(), 1u);
  ASSERT_EQ(form_.sections.size(), 2u);
  EXPECT_EQ(form_.sections[0]->items[0].text, "Invoice");
  const FormSection& main = *form_section(form_, "MAIN");
  ASSERT_EQ(main.items.size(), 3u);
  EXPECT_EQ(main.items[0].table_name, "cust");
  EXPECT_EQ(main.items[0].field_name, "NAME");
  EXPECT_EQ(main.items[0].x_hundredths, 5);
  EXPECT_EQ(main.items[0].font, 11);
  EXPECT_EQ(main.items[1].table_name, "cust");  // the first file
  EXPECT_EQ(main.items[1].value_kind, ItemValueKind::kDecimal);
  EXPECT_EQ(main.items[0].flags, 0x80001u);
  EXPECT_EQ(main.items[1].flags, 0x80000u);  // "t" clears only the transparent background
  EXPECT_EQ(main.items[1].style_flags, 0x10u);
  EXPECT_EQ(main.items[2].type, uint32_t('r'));
  EXPECT_EQ(main.items[2].pen, 1);
  EXPECT_EQ(main.items[2].brush, 2);
  EXPECT_EQ(main.items[2].text, "");

  // The arguments are a brush id and a colour id, looked up independently. The second call shows
  // it: brush 9 does not exist, yet colour 36 is still found.
  FormBrushLookup fill = form_brush(form_, 2, 1);
  ASSERT_NE(fill.brush, nullptr);
  EXPECT_EQ(fill.brush->pattern, "dots.bmp");
  ASSERT_NE(fill.colour, nullptr);
  EXPECT_EQ(fill.colour->colour, 0x0000FFu);
  fill = form_brush(form_, 9, 36);
  EXPECT_EQ(fill.brush, nullptr);
  ASSERT_NE(fill.colour, nullptr);
  EXPECT_EQ(fill.colour->colour, 255u);
  // The explicit length is needed because the bytes contain zeros; without it the string would end
  // after "BM".
  EXPECT_EQ(bmtest::read_file(pictures + "/dots.bmp"), std::string("BM\0\0\0\0", 6));
}

TEST_F(FormReadTest, FailedReads) {
  struct Case {
    const char* name;
    std::string doc;
  };
  // Containers such as font may appear once and in a fixed order, unlike form, which may repeat.
  // The rows ask just for a nonzero result, so a changed error code would not show up here.
  const Case cases[] = {
      {"not a vformat", "<form></form>"},
      {"two font containers", "<vformat><font></font><font></font></vformat>"},
      {"a container out of order", "<vformat><pen></pen><font></font></vformat>"},
      {"an item of another kind", "<vformat><font><coloritem/></font></vformat>"},
      {"a field not closed", "<vformat><form><formitem><x>1</formitem></form></vformat>"},
      {"end of text", "<vformat><form><formitem><x>1</x>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormDescription f;
    EXPECT_NE(form_read(f, "bad", c.doc), 0);
  }
}

TEST_F(FormReadTest, LongCacheNameIsReducedForTheName) {
  std::string cache = "DAT:forms/" + std::string(40, 'f') + "/invoice_layout_2026.vformat";
  // A root element without content is a valid document, which lets this test look at the names
  // alone.
  ASSERT_EQ(form_read(form_, cache, "<vformat></vformat>"), 0);
  EXPECT_EQ(form_.cache_name, cache);
  // The 78-character cache name loses its path and extension here, while cache_name keeps it in
  // full.
  EXPECT_EQ(form_.name, "invoice_layout_2026");
  FormDescription exact;
  // Exactly 40 characters must come through whole, which guards against losing the last one to a
  // terminator.
  std::string forty(40, 'n');
  ASSERT_EQ(form_read(exact, forty, "<vformat></vformat>"), 0);
  EXPECT_EQ(exact.name, forty);
}

}  // namespace
