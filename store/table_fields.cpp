// Table fields: definition from a field row, the stored form of every storage kind and the
// text form it is read and written as.
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/text.h"
#include "store/table_object.h"

using namespace core;

namespace store {

namespace {
// Turns rows of a record description into fields laid side by side in one record, and converts
// their bytes to text and back. tb_definefield picks a storage kind, width and offset for a row;
// tb_set, tb_get and tb_getfrom then find the field through field_at and switch on that kind.
// tb_set and tb_get work on the table's one-record buffer, while tb_getfrom reads a record the
// caller passes in. Fields have to be defined before the buffer is used, and lookups go to the
// table's first description only.
constexpr int kMaxRecordLength = 1 << 26;

// Packed characters: 4-bit codes, 0 nothing, 1 space, 2 "+", 3 "-", 4 ".", 5 "/", 6..15 digits.
constexpr char kPackedChars[16] = {0, ' ', '+', '-', '.', '/', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The reverse of kPackedChars: '7' gives 6 + 7 = 13, and kPackedChars[13] is '7' again. A
// character without a code becomes 0, which text_form skips, so it vanishes from the text read
// back.
int pack_code(unsigned char c) {
  switch (c) {
    case ' ':
      return 1;
    case '+':
      return 2;
    case '-':
      return 3;
    case '.':
      return 4;
    case '/':
      return 5;
    default:
      return c >= '0' && c <= '9' ? 6 + (c - '0') : 0;
  }
}

StorageKind kind_of(std::string_view spec1) {
  static constexpr std::pair<char, StorageKind> kOrder[] = {{'u', StorageKind::kPacked}, {'b', StorageKind::kFlag},
                                                            {'i', StorageKind::kInt16},  {'y', StorageKind::kInt8},
                                                            {'l', StorageKind::kInt32},  {'f', StorageKind::kFloat},
                                                            {'d', StorageKind::kDouble}, {'m', StorageKind::kDecimal}};
  for (auto [letter, kind] : kOrder)
    if (spec1.find(letter) != std::string_view::npos) return kind;
  return StorageKind::kText;
}

int width_of(StorageKind kind, int len) {
  switch (kind) {
    case StorageKind::kPacked:
      return (len + 1) / 2;
    case StorageKind::kFlag:
      return 1;
    case StorageKind::kInt16:
      return 2;
    case StorageKind::kInt8:
      return 1;
    case StorageKind::kInt32:
      return 4;
    case StorageKind::kFloat:
      return 4;
    case StorageKind::kDouble:
      return 8;
    case StorageKind::kDecimal:
      return (len + 1) / 2 + 1;
    default:
      return len;
  }
}

FieldFlag flags_of(std::string_view spec1) {
  FieldFlag flags = FieldFlag::kNone;
  for (auto [letter, bit] : kFieldFlagLetters)
    if (spec1.find(letter) != std::string_view::npos) flags |= bit;
  return flags;
}

// Leading decimal digits of text as a number (bounded so that a long row cannot overflow).
int read_number(std::string_view text, size_t& pos) {
  long v = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (v < 100000000) v = v * 10 + (text[pos] - '0');
    ++pos;
  }
  return int(v);
}

// Stored integers are little-endian, as the data files have always held them.
void put_le(char* p, uint64_t v, int bytes) {
  // The lowest byte goes first and higher bits beyond the given bytes are dropped: 300 in two
  // bytes is 2C 01.
  for (int i = 0; i < bytes; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
uint64_t get_le(const char* p, int bytes) {
  uint64_t v = 0;
  // The step through uint8_t keeps a byte of 0x80 or more from being sign-extended over the bytes
  // above it.
  for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(p[i])) << (8 * i);
  return v;
}

// Numbers in tables always use the decimal point, whatever locale the windows have set.
double read_double(std::string_view text) {
  static const locale_t c_numeric = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  // The copy gives strtod a terminated string, which a string_view does not promise, and limits it
  // to 64 characters. Text that starts with no number gives 0.
  std::string s(text.substr(0, 64));
  // uselocale changes the calling thread only, and the previous locale is put back before
  // returning, so other threads and later calls keep theirs.
  locale_t previous = uselocale(c_numeric);
  double d = std::strtod(s.c_str(), nullptr);
  uselocale(previous);
  return d;
}

void set_empty(const FieldDescriptor& f, char* record) {
  char* p = record + f.offset;
  switch (f.storage_kind) {
    case StorageKind::kText:
      break;
    case StorageKind::kPacked:
      std::memset(p, 0x11, size_t(f.width));
      break;
    default:
      std::memset(p, 0, size_t(f.width));
      break;
  }
}

// Adds sign, digits and point to out without leading zeros. With width 3 and 2 decimals, bytes 01
// 23 4F hold the digits 0 1 2 3 4 and sign F, and give "12.34".
void decimal_to_text(const FieldDescriptor& f, const char* p, std::string& out) {
  int sign = uint8_t(p[f.width - 1]) & 0x0F;
  if (sign == 0) return;
  if (sign == 0x0D) out += '-';
  int positions = 2 * f.width - 1;
  int point = f.decimals > 0 ? positions - f.decimals : -1;  // position of the first decimal digit
  bool leading = true;
  for (int i = 0; i < positions; ++i) {
    uint8_t byte = uint8_t(p[i / 2]);
    int digit = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
    if (digit > 9) digit = 0;
    if (i == point) {
      out += '.';
      leading = false;
    }
    if (leading) {
      // The last digit before the point is kept even when it is 0, so zero with 2 decimals reads
      // "0.00" and not ".00". With decimals at -1 no such digit is kept, and a zero loses all its
      // digits.
      bool last_before_point = f.decimals >= 0 && i == (point >= 0 ? point - 1 : positions - 1);
      if (digit == 0 && !last_before_point) continue;
      leading = false;
    }
    out += char('0' + digit);
  }
}

// Writes digits right-aligned with the sign in the last half byte. "-1.5" with LEN 5 and 2
// decimals becomes the digits 150 and the bytes 00 00 15 0D, which read back as "-1.50". Empty
// text leaves all bytes zero, the form for no value.
void text_to_decimal(const FieldDescriptor& f, std::string_view text, char* p) {
  std::memset(p, 0, size_t(f.width));
  if (text.empty()) return;
  bool negative = false, in_decimals = false;
  int taken_decimals = 0;
  std::string digits;
  for (char c : text) {
    // Further decimals are cut, not rounded: "2.789" with 2 decimals stores 2.78. With no decimals
    // declared, reading stops right after the point.
    if (in_decimals && taken_decimals >= f.decimals) break;
    if (c == '-')
      negative = true;
    else if (c == ' ')
      continue;
    else if (c == '.' && !in_decimals)
      in_decimals = true;
    else {
      digits += c;
      if (in_decimals) ++taken_decimals;
    }
  }
  // At most 39 digits are kept, so a declared count of decimals beyond that adds no more.
  if (f.decimals > 0) digits.append(std::min<size_t>(size_t(f.decimals - taken_decimals), 39), '0');
  if (digits.size() > 39) digits.resize(39);
  size_t len = size_t(f.LEN);
  // Makes digits exactly LEN long. Too many lose their front, so 12345 with LEN 3 keeps 345.
  if (digits.size() < len)
    digits.insert(0, len - digits.size(), ' ');
  else if (digits.size() > len)
    digits.erase(0, digits.size() - len);
  // From the end: the sign in the low half of the last byte, then digits right to left.
  int half = 2 * f.width - 1;
  // Even positions are the high half of a byte and odd ones the low half; the other half is kept,
  // so the order of writing does not matter.
  auto put = [&](int position, int value) {
    uint8_t& b = reinterpret_cast<uint8_t&>(p[position / 2]);
    if (position % 2 == 0)
      b = uint8_t((b & 0x0F) | (value << 4));
    else
      b = uint8_t((b & 0xF0) | value);
  };
  put(half, negative ? 0x0D : 0x0F);
  int position = half - 1;
  for (size_t i = digits.size(); i-- > 0 && position >= 0; --position) {
    char c = digits[i];
    // The blanks put in front as padding are stored as 0 here.
    put(position, c >= '0' && c <= '9' ? c - '0' : 0);
  }
}

void text_form(const FieldDescriptor& f, const char* record, std::string& out, bool stored_only) {
  out.clear();
  const char* p = record + f.offset;
  char num[400];  // the fixed form of the largest double
  switch (f.storage_kind) {
    case StorageKind::kPacked:
      for (int i = 0; i < f.width; ++i) {
        uint8_t b = uint8_t(p[i]);
        if (char c = kPackedChars[b >> 4]) out += c;
        if (char c = kPackedChars[b & 0x0F]) out += c;
      }
      return;
    case StorageKind::kFlag:
      out = p[0] ? "1" : "0";
      return;
    case StorageKind::kInt16:
      out = std::to_string(uint16_t(get_le(p, 2)));
      return;
    case StorageKind::kInt32:
      out = std::to_string(int32_t(uint32_t(get_le(p, 4))));
      return;
    case StorageKind::kInt8:
      out = std::to_string(int(int8_t(uint8_t(p[0]))));
      return;
    case StorageKind::kDouble: {
      if (stored_only) return;
      uint64_t bits = get_le(p, 8);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      auto r = std::to_chars(num, num + sizeof num, d, std::chars_format::fixed, 6);
      out.assign(num, r.ec == std::errc() ? r.ptr : num);
      return;
    }
    case StorageKind::kDecimal:
      if (!stored_only) decimal_to_text(f, p, out);
      return;
    case StorageKind::kFloat:
      return;
    default:
      if (has_flags(f.flags, FieldFlag::kFlagRaw)) {
        out.assign(p, size_t(f.width));
        return;
      }
      size_t n = size_t(f.width);
      while (n > 0 && uint8_t(p[n - 1]) <= 32) --n;
      out.assign(p, n);
      return;
  }
}

const FieldDescriptor* field_at(const Table* t, int index) {
  if (!t || t->descriptions.empty()) return nullptr;
  const RecordDescription& d = *t->descriptions.front();
  if (index < 0 || index >= d.field_count) return nullptr;
  return &d.fields[size_t(index)];
}
}  // namespace

int tb_definefield(RecordDescription* d, std::string_view NAME, int32_t IDNO, std::string_view TYPE,
                   std::string_view LEN, std::string_view SPEC1, std::string_view LABEL) {
  if (!d || d->field_count >= d->field_capacity) return -1;
  // The label must fit before anything changes, so that a refused row leaves no trace.
  if (size_t(d->label_used) + LABEL.size() + 1 > size_t(d->label_size)) return -1;

  FieldDescriptor f;
  f.NAME = txt_copy(NAME, kTbFieldNameMax);
  f.IDNO = IDNO;
  f.TYPE = TYPE.empty() ? 0 : TYPE[0];
  size_t pos = 0;
  if (!LEN.empty() && LEN[0] == '-') {
    f.flags |= FieldFlag::kFlagNegative;
    pos = 1;
  }
  f.LEN = read_number(LEN, pos);
  size_t dot = LEN.find('.');
  if (dot == std::string_view::npos)
    f.decimals = 0;
  else if (dot + 1 == LEN.size())
    f.decimals = -1;
  else {
    size_t dpos = dot + 1;
    f.decimals = read_number(LEN, dpos);
  }
  f.storage_kind = kind_of(SPEC1);
  f.width = width_of(f.storage_kind, f.LEN);
  // A record wider than any real table is a damaged description, not a reason to overflow.
  if (d->total_width > kMaxRecordLength - f.width) return -1;
  f.offset = d->total_width;
  if (f.TYPE == 'L')
    f.value_class = ValueClass::kLogical;
  else if (f.TYPE == 'N')
    f.value_class = (f.decimals > 0 || f.LEN > 9) ? ValueClass::kLong : ValueClass::kShort;
  else
    f.value_class = ValueClass::kOther;
  f.flags |= flags_of(SPEC1);

  char* label = d->label_store.data() + d->label_used;
  if (!LABEL.empty()) std::memcpy(label, LABEL.data(), LABEL.size());
  label[LABEL.size()] = 0;
  f.label = std::string_view(label, LABEL.size());
  d->label_used += int(LABEL.size()) + 1;

  if (IDNO < d->lowest_id) d->lowest_id = IDNO;
  if (IDNO > d->highest_id) d->highest_id = IDNO;
  d->total_width += f.width;
  if (d->table) d->table->binary_kinds |= int(f.storage_kind);
  d->fields.push_back(std::move(f));
  ++d->field_count;
  return 0;
}

TbResult tb_clear(Table* t) {
  if (!t) return TbResult::kNotTable;
  if (!t->buffer.empty()) std::memset(t->buffer.data(), ' ', t->buffer.size());
  if (t->binary_kinds)
    for (const auto& d : t->descriptions)
      for (const FieldDescriptor& f : d->fields)
        if (f.offset + f.width <= int(t->buffer.size())) set_empty(f, t->buffer.data());
  return TbResult::kOk;
}

int tb_fieldindex(const Table* t, std::string_view name) {
  if (!t || t->descriptions.empty()) return -1;
  const RecordDescription& d = *t->descriptions.front();
  for (int i = 0; i < d.field_count; ++i)
    if (d.fields[size_t(i)].NAME == name) return i;
  return -1;
}

// The declared LEN, not the bytes taken in the record: a packed field of LEN 9 returns 9 but
// occupies 5. An unknown field gives 0.
int tb_fieldlen(const Table* t, int index) {
  const FieldDescriptor* f = field_at(t, index);
  return f ? f->LEN : 0;
}

char tb_fieldtype(const Table* t, int index) {
  const FieldDescriptor* f = field_at(t, index);
  return f ? f->TYPE : 0;
}

int tb_fieldcount(const Table* t) {
  if (!t || t->descriptions.empty()) return 0;
  return t->descriptions.front()->field_count;
}

const FieldDescriptor* tb_field(const Table* t, int index) { return field_at(t, index); }

// An unknown field, or one that does not fit the buffer, gives empty text, which the caller cannot
// tell from an empty value.
void tb_get(const Table* t, int index, std::string& out) {
  const FieldDescriptor* f = field_at(t, index);
  if (!f || f->offset + f->width > int(t->buffer.size())) {
    out.clear();
    return;
  }
  text_form(*f, t->buffer.data(), out, false);
}

std::string tb_get(const Table* t, int index) {
  std::string out;
  tb_get(t, index, out);
  return out;
}

std::string tb_get(const Table* t, std::string_view field_name) { return tb_get(t, tb_fieldindex(t, field_name)); }

// Takes the way through the text form, so the number follows the same rules as the text of the
// field.
long tb_getint(const Table* t, int index) {
  std::string s;
  tb_get(t, index, s);
  return txt_to_long(txt_copy(s, 31));
}

// The caller's record must hold at least record_length bytes, as the field is checked against that
// length and not against the buffer. Double and decimal fields come out empty here, unlike in
// tb_get.
void tb_getfrom(const Table* t, int index, const char* record, std::string& out) {
  const FieldDescriptor* f = field_at(t, index);
  if (!f || !record || f->offset + f->width > t->record_length) {
    out.clear();
    return;
  }
  text_form(*f, record, out, true);
}

void tb_set(Table* t, int index, std::string_view text) {
  const FieldDescriptor* fp = field_at(t, index);
  if (!fp || fp->offset + fp->width > int(t->buffer.size())) return;
  const FieldDescriptor& f = *fp;
  char* p = t->buffer.data() + f.offset;
  switch (f.storage_kind) {
    case StorageKind::kPacked: {
      // Right-aligned in 2 * width positions with the terminating code 0 in the last one.
      int positions = 2 * f.width;
      size_t keep = std::min(text.size(), size_t(positions > 0 ? positions - 1 : 0));
      int lead = positions - 1 - int(keep);
      std::memset(p, 0, size_t(f.width));
      for (int i = 0; i < positions; ++i) {
        int code = 0;
        if (i < lead)
          code = 1;
        else if (i < lead + int(keep))
          code = pack_code(uint8_t(text[size_t(i - lead)]));
        uint8_t& b = reinterpret_cast<uint8_t&>(p[i / 2]);
        b = (i % 2 == 0) ? uint8_t(code << 4) : uint8_t(b | code);
      }
      return;
    }
    case StorageKind::kFlag:
      p[0] = (!text.empty() && text[0] == '0') ? 0 : 1;
      return;
    case StorageKind::kInt16:
      put_le(p, uint64_t(txt_to_long(text)), 2);
      return;
    case StorageKind::kInt32:
      put_le(p, uint64_t(txt_to_long(text)), 4);
      return;
    case StorageKind::kInt8:
      put_le(p, uint64_t(txt_to_long(text)), 1);
      return;
    case StorageKind::kDouble:
    case StorageKind::kFloat: {
      double d = read_double(text);
      if (f.storage_kind == StorageKind::kDouble) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        put_le(p, bits, 8);
      } else {
        float fl = float(d);
        uint32_t bits;
        std::memcpy(&bits, &fl, sizeof bits);
        put_le(p, bits, 4);
      }
      return;
    }
    case StorageKind::kDecimal:
      text_to_decimal(f, text, p);
      return;
    default: {
      size_t len = size_t(f.width);
      size_t n = std::min(len, text.size());
      if (has_flags(f.flags, FieldFlag::kFlagRaw)) {
        // A shorter value than LEN is completed with blanks rather than read past its end.
        if (n) std::memcpy(p, text.data(), n);
        std::memset(p + n, ' ', len - n);
      } else if (has_flags(f.flags, FieldFlag::kFlagRight)) {
        std::memset(p, ' ', len - n);
        if (n) std::memcpy(p + (len - n), text.data(), n);
      } else {
        if (n) std::memcpy(p, text.data(), n);
        std::memset(p + n, ' ', len - n);
      }
      return;
    }
  }
}

void tb_set(Table* t, std::string_view field_name, std::string_view text) {
  tb_set(t, tb_fieldindex(t, field_name), text);
}

}  // namespace store
