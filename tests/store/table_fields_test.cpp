// Field definition, the stored form of every storage kind and the text it reads back as.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "store/table_object.h"
#include "tests/store/store_test_util.h"
#include "tests/support/test_support.h"

using namespace store;

using storetest::make_table;

namespace {
// Pins down how a definition row becomes a field descriptor, and how a value travels from text to
// stored bytes and back. The tests build small tables, write through tb_set into the table's
// record buffer, then compare the raw bytes at a field's offset, printed by hex, with the text
// tb_get makes from them. hex prints two capital digits per byte in memory order, so 7011 stands
// for the little-endian number 0x1170.
std::string hex(const char* p, int n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += digits[uint8_t(p[i]) >> 4];
    s += digits[uint8_t(p[i]) & 15];
  }
  return s;
}
}  // namespace

// F follows a three-byte field A, so its offset must be 3 and the record 3 plus its own width. In
// these rows a numeric field is kLong when it has decimals or more than nine digits: length 9
// gives kShort, while 10 and 8.2 give kLong.
TEST(TableFields, DefinitionFromRow) {
  bmtest::ScopedContext ctx;
  struct Case {
    const char* type;
    const char* len;
    const char* spec1;
    StorageKind kind;
    // width counts bytes in the record, LEN the declared characters: packed text of LEN 5 takes 3
    // bytes at two codes a byte, and packed decimal 5.2 takes 4 bytes for seven digits and a sign.
    // decimals is -1 for a length that ends in a point, as opposed to 0 for one without a point.
    int width, LEN, decimals;
    FieldFlag flags;
    ValueClass value_class;
  } cases[] = {
      {"C", "10", "", StorageKind::kText, 10, 10, 0, FieldFlag::kNone, ValueClass::kOther},
      {"N", "8.2", "", StorageKind::kText, 8, 8, 2, FieldFlag::kNone, ValueClass::kLong},
      {"N", "-8.2", "", StorageKind::kText, 8, 8, 2, FieldFlag::kFlagNegative, ValueClass::kLong},
      {"N", "6.", "", StorageKind::kText, 6, 6, -1, FieldFlag::kNone, ValueClass::kShort},
      {"N", "9", "", StorageKind::kText, 9, 9, 0, FieldFlag::kNone, ValueClass::kShort},
      {"N", "10", "", StorageKind::kText, 10, 10, 0, FieldFlag::kNone, ValueClass::kLong},
      {"L", "1", "b", StorageKind::kFlag, 1, 1, 0, FieldFlag::kNone, ValueClass::kLogical},
      {"C", "5", "u", StorageKind::kPacked, 3, 5, 0, FieldFlag::kNone, ValueClass::kOther},
      {"N", "4", "i", StorageKind::kInt16, 2, 4, 0, FieldFlag::kNone, ValueClass::kShort},
      {"N", "3", "y", StorageKind::kInt8, 1, 3, 0, FieldFlag::kNone, ValueClass::kShort},
      {"N", "9", "l", StorageKind::kInt32, 4, 9, 0, FieldFlag::kNone, ValueClass::kShort},
      {"N", "9", "f", StorageKind::kFloat, 4, 9, 0, FieldFlag::kNone, ValueClass::kShort},
      {"N", "12", "d", StorageKind::kDouble, 8, 12, 0, FieldFlag::kNone, ValueClass::kLong},
      {"N", "5.2", "m", StorageKind::kDecimal, 4, 5, 2, FieldFlag::kNone, ValueClass::kLong},
      // the first letter in the fixed order wins, wherever it stands in SPEC1
      {"N", "4", "mi", StorageKind::kInt16, 2, 4, 0, FieldFlag::kNone, ValueClass::kShort},
      {"C", "4", "ub", StorageKind::kPacked, 2, 4, 0, FieldFlag::kNone, ValueClass::kOther},
      {"C", "4", "BR", StorageKind::kText, 4, 4, 0, FieldFlag::kFlagRaw | FieldFlag::kFlagRight, ValueClass::kOther},
      {"C", "4", "ESD*ULNZX", StorageKind::kText, 4, 4, 0,
       FieldFlag::kFlagLetterE | FieldFlag::kFlagLetterS | FieldFlag::kFlagLetterD | FieldFlag::kFlagLetterStar | FieldFlag::kFlagLetterU | FieldFlag::kFlagLetterL | FieldFlag::kFlagLetterN |
           FieldFlag::kFlagLetterZ | FieldFlag::kFlagLetterX,
       ValueClass::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.len + " " + c.spec1);
    TableHandle t = make_table({{"A", "C", "3", ""}, {"F", c.type, c.len, c.spec1}});
    const FieldDescriptor* f = tb_field(t, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->storage_kind, c.kind);
    EXPECT_EQ(f->width, c.width);
    EXPECT_EQ(f->LEN, c.LEN);
    EXPECT_EQ(f->decimals, c.decimals);
    EXPECT_EQ(f->flags, c.flags);
    EXPECT_EQ(f->value_class, c.value_class);
    EXPECT_EQ(f->offset, 3);
    EXPECT_EQ(tb_object(t)->record_length, 3 + c.width);
    // A is plain text and adds nothing to binary_kinds, so the table's value must equal F's kind
    // alone.
    EXPECT_EQ(tb_object(t)->binary_kinds, int(c.kind));
    EXPECT_EQ(f->label, "F");
    tb_close(t);
  }
}

TEST(TableFields, CapacityAndLabelStoreAreEnforced) {
  bmtest::ScopedContext ctx;
  TableHandle t = tb_create();
  // Room for two fields and 6 label bytes; a label takes its length plus a closing zero, so "ab"
  // uses 3 of them.
  RecordDescription* d = tb_adddesc(t, "d", 2, 6);
  EXPECT_EQ(tb_definefield(d, "A", 7, "C", "2", "", "ab"), 0);
  // "xyz" and its zero need 4 bytes, 3 are left: refused without a trace
  EXPECT_EQ(tb_definefield(d, "B", -3, "C", "2", "", "xyz"), -1);
  EXPECT_EQ(d->field_count, 1);
  EXPECT_EQ(d->total_width, 2);
  // Still 7: the refused definition must not let its id -3 into the range; the accepted one below
  // does.
  EXPECT_EQ(d->lowest_id, 7);
  EXPECT_EQ(tb_definefield(d, "B", -3, "C", "2", "", "xy"), 0);
  EXPECT_EQ(d->lowest_id, -3);
  EXPECT_EQ(d->highest_id, 7);
  EXPECT_EQ(tb_definefield(d, "C", 1, "C", "2", "", ""), -1);  // capacity 2 reached
  // The length 6 is given on both sides because the labels hold zero bytes, and a plain C string
  // would end after "ab".
  EXPECT_EQ(std::string(d->label_store.data(), 6), std::string("ab\0xy\0", 6));
}

TEST(TableFields, TextAndStoredForms) {
  bmtest::ScopedContext ctx;
  struct Case {
    const char* type;
    const char* len;
    const char* spec1;
    const char* text;
    // An integer keeps its low bytes: 70000 is 0x11170, so int16 stores 0x1170, which is 4464.
    // Packed characters are four-bit codes with blank as 1 and the digits 1, 2, 3 as 7, 8, 9, so
    // "12" in two bytes becomes 1, 7, 8 and the closing 0.
    const char* stored_hex;  // the field's bytes after tb_set
    // int16 is read unsigned (FFFF gives 65535) but int8 signed (C8 gives -56). In a packed
    // decimal the last half-byte is the sign, D or F; an all-zero field has none and reads as
    // empty, while a stored 0 reads 0.00. With 5.2 only three integer digits fit, so 12345 reads
    // 345.00.
    const char* read_back;
  } cases[] = {
      // plain text: padded, cut, trailing blanks and controls trimmed on reading
      {"C", "5", "", "ab", "6162202020", "ab"},
      {"C", "5", "", "abcdefg", "6162636465", "abcde"},
      {"C", "5", "R", "ab", "2020206162", "   ab"},
      {"C", "5", "", "a\tb\x01", "6109620120", "a\tb"},
      {"C", "4", "B", "a b ", "61206220", "a b "},
      {"C", "4", "B", "ab", "61622020", "ab  "},
      // flag byte
      {"L", "1", "b", "", "01", "1"},
      {"L", "1", "b", "0", "00", "0"},
      {"L", "1", "b", "00", "00", "0"},
      {"L", "1", "b", "7", "01", "1"},
      // integers, little-endian, truncated to their width
      {"N", "5", "i", "70000", "7011", "4464"},
      {"N", "5", "i", "-1", "FFFF", "65535"},
      {"N", "3", "y", "200", "C8", "-56"},
      {"N", "3", "y", "-128", "80", "-128"},
      {"N", "9", "l", "-2", "FEFFFFFF", "-2"},
      {"N", "9", "l", "  42x", "2A000000", "42"},
      {"N", "9", "l", "abc", "00000000", "0"},
      // double as "%f"; float stored but read as empty
      {"N", "9", "d", "1.5", "000000000000F83F", "1.500000"},
      {"N", "9", "f", "1.5", "0000C03F", ""},
      // packed characters: right-aligned, the zero code in the last position
      {"C", "4", "u", "123", "7890", "123"},
      {"C", "4", "u", "12", "1780", " 12"},
      {"C", "4", "u", "12345", "7890", "123"},
      {"C", "5", "u", "-1.5/", "374B50", "-1.5/"},
      {"C", "4", "u", "a+", "1020", " +"},
      // packed decimal, LEN 5 with 2 decimals: 7 digit positions and the sign
      {"N", "5.2", "m", "-3.5", "0000350D", "-3.50"},
      {"N", "5.2", "m", "3.5", "0000350F", "3.50"},
      {"N", "5.2", "m", "", "00000000", ""},
      {"N", "5.2", "m", "0", "0000000F", "0.00"},
      {"N", "5.2", "m", "123.456", "0012345F", "123.45"},
      {"N", "5.2", "m", "12345", "0034500F", "345.00"},
      {"N", "5.2", "m", "- 1 2 . 3", "0001230D", "-12.30"},
      {"N", "5", "m", "42", "0000042F", "42"},
      {"N", "5", "m", "0", "0000000F", "0"},
      {"N", "5.", "m", "42", "0000042F", "42"},
      {"N", "5.", "m", "0", "0000000F", ""},
      {"N", "5.2", "m", "1x", "0001000F", "10.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.len + " '" + c.spec1 + "' <- '" + c.text + "'");
    TableHandle t = make_table({{"F", c.type, c.len, c.spec1}});
    tb_set(t, 0, c.text);
    const FieldDescriptor* f = tb_field(t, 0);
    if (c.stored_hex[0]) {
      EXPECT_EQ(hex(tb_object(t)->buffer.data() + f->offset, f->width), c.stored_hex);
    }
    EXPECT_EQ(tb_get(t, 0), c.read_back);
    EXPECT_EQ(tb_get(t, "F"), c.read_back);
    tb_close(t);
  }
}

// The program's windows switch the C library to the user's locale, whose decimal comma must
// not reach the stored doubles or their text.
TEST(TableFields, DoublesIgnoreTheNumericLocale) {
  BM_REQUIRE_TOOL("localedef");
  bmtest::TempDir locales;
  if (!bmtest::make_locale(locales.path(), "sv_SE")) {
    // Under CI a missing locale is a failure, since a skip would quietly drop this check.
    if (bmtest::in_ci()) FAIL() << "the sv_SE locale cannot be made under CI";
    GTEST_SKIP() << "the sv_SE locale cannot be made";
  }
  setenv("LOCPATH", locales.path().c_str(), 1);
  ASSERT_NE(setlocale(LC_NUMERIC, "sv_SE.UTF-8"), nullptr);
  // The locale is process-wide, so the destructor puts it back however the test ends from here;
  // later tests would otherwise run with a decimal comma.
  struct Restore {
    ~Restore() {
      setlocale(LC_NUMERIC, "C");
      unsetenv("LOCPATH");
    }
  } restore;

  bmtest::ScopedContext ctx;
  TableHandle t = make_table({{"D", "N", "9", "d"}, {"F", "N", "9", "f"}});
  tb_set(t, 0, "1.5");
  tb_set(t, 1, "2.25");
  EXPECT_EQ(tb_get(t, 0), "1.500000");
  // Parsing with a decimal comma would stop at the point and store 1.0, ending in F03F, instead of
  // 1.5. The float is checked only by its bytes, since it reads back as empty.
  EXPECT_EQ(hex(tb_object(t)->buffer.data() + tb_field(t, 0)->offset, 8), "000000000000F83F");
  EXPECT_EQ(hex(tb_object(t)->buffer.data() + tb_field(t, 1)->offset, 4), "00001040");
}

TEST(TableFields, ClearedBufferReadsEmpty) {
  bmtest::ScopedContext ctx;
  TableHandle t = make_table({{"T", "C", "3", ""},
                              {"U", "C", "4", "u"},
                              {"B", "L", "1", "b"},
                              {"I", "N", "4", "i"},
                              {"Y", "N", "3", "y"},
                              {"L", "N", "9", "l"},
                              {"D", "N", "9", "d"},
                              {"M", "N", "5.2", "m"},
                              {"F", "N", "5", "f"}});
  for (int i = 0; i < tb_fieldcount(t); ++i) tb_set(t, i, "1");
  EXPECT_EQ(tb_clear(t), TbResult::kOk);
  // U reads four blanks, not three: clearing puts the blank code 1 in all four half-bytes,
  // including the last, where tb_set writes 0.
  const char* expected[] = {"", "    ", "0", "0", "0", "0", "0.000000", "", ""};
  for (int i = 0; i < tb_fieldcount(t); ++i) {
    SCOPED_TRACE(tb_field(t, i)->NAME);
    EXPECT_EQ(tb_get(t, i), expected[i]);
  }
  EXPECT_EQ(hex(tb_object(t)->buffer.data() + tb_field(t, 1)->offset, 2), "1111");
}

TEST(TableFields, GetFromLeavesOutDoublesDecimalsAndFloats) {
  bmtest::ScopedContext ctx;
  TableHandle t =
      make_table({{"D", "N", "9", "d"}, {"M", "N", "5.2", "m"}, {"F", "N", "5", "f"}, {"I", "N", "4", "i"}});
  for (int i = 0; i < 4; ++i) tb_set(t, i, "12");
  std::string out;
  // The three kinds left out are read before I, so out cannot still hold I's "12" when it is
  // compared with the empty string.
  for (int i = 0; i < 3; ++i) {
    tb_getfrom(t, i, tb_object(t)->buffer.data(), out);
    EXPECT_EQ(out, "") << i;
  }
  tb_getfrom(t, 3, tb_object(t)->buffer.data(), out);
  EXPECT_EQ(out, "12");
}

TEST(TableFields, LookupAndOutOfRange) {
  bmtest::ScopedContext ctx;
  TableHandle t = make_table({{"ID", "C", "4", ""}, {"id", "N", "6.2", ""}});
  // Names are matched by exact case, so ID and id are two fields and Id is none.
  EXPECT_EQ(tb_fieldindex(t, "ID"), 0);
  EXPECT_EQ(tb_fieldindex(t, "id"), 1);
  EXPECT_EQ(tb_fieldindex(t, "Id"), -1);
  EXPECT_EQ(tb_fieldindex(nullptr, "ID"), -1);
  EXPECT_EQ(tb_fieldlen(t, 1), 6);
  EXPECT_EQ(tb_fieldlen(t, 2), 0);
  EXPECT_EQ(tb_fieldtype(t, 1), 'N');
  EXPECT_EQ(tb_fieldtype(t, -1), 0);
  EXPECT_EQ(tb_field(t, 2), nullptr);
  tb_set(t, 5, "x");  // nothing happens
  tb_set(t, "nope", "x");
  EXPECT_EQ(tb_get(t, 5), "");
  tb_set(t, "id", "  -17.5");
  // The leading blanks are skipped and the fraction is cut toward zero, giving -17 rather than
  // -18.
  EXPECT_EQ(tb_getint(t, 1), -17);
}
