// Data for section items: conditions on table fields, field values (with the layout proof),
// escapes and field references in texts, and the format codes in the form dialect.
#include <cstring>

#include "app/text.h"
#include "engine/compare.h"
#include "engine/decimal_round.h"
#include "engine/format_codes.h"
#include "engine/value_stack.h"
#include "output/section_interpreter.h"
#include "store/table.h"

using namespace core;
using namespace store;
using namespace engine;

namespace output {

namespace {

// Longer table or field names make a condition false; they are not shortened to fit.
constexpr size_t kNameMax = 19;
// Limits for the parts of a "[$table.field:codes]" reference; one part over its limit ends the
// substitution.
constexpr size_t kRefTableMax = 19, kRefFieldMax = 39, kRefCodesMax = 76;
// Unlike the name limits, this one cuts: a comparison value stops after 19 characters and the
// condition is still evaluated.
constexpr size_t kConditionValueMax = 19;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Gives null both without a form and for a table the form lookup does not find, so callers need
// one test for either case.
TableHandle table_of(const FormDescription* form, std::string_view name) {
  return form ? form_table(*form, name) : nullptr;
}
TableHandle table_of(const PrintDevice& d, std::string_view name) { return table_of(form_get(d.form), name); }

// The escapes "\0x" and two hexadecimal digits, or "\0" and three digits.
std::string unescape(std::string_view text) {
  std::string out;
  size_t i = 0;
  // The value of a hexadecimal digit in either case, or -1, which the escape test below relies on
  // to reject other characters.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  while (i < text.size()) {
    size_t at = text.find("\\0", i);
    if (at == std::string_view::npos) break;
    out.append(text.substr(i, at - i));
    std::string_view rest = text.substr(at + 2);
    if (rest.size() >= 3 && rest[0] == 'x' && hex(rest[1]) >= 0 && hex(rest[2]) >= 0) {
      // "\0x41" gives 65, the letter "A". The escape is five characters long, hence the step to at
      // + 5.
      out.push_back(char(hex(rest[1]) * 16 + hex(rest[2])));
      i = at + 5;
    } else if (rest.size() >= 3 && rest[0] >= '1' && rest[0] <= '3' && rest[1] >= '1' && rest[1] <= '9' &&
               rest[2] >= '1' && rest[2] <= '9') {
      // The three digits weigh 64, 8 and 1: "\0112" gives 64 + 8 + 2 = 74, the letter "J". The
      // mask keeps the sum within one byte.
      out.push_back(char(((rest[0] - '0') * 64 + (rest[1] - '0') * 8 + (rest[2] - '0')) & 0xFF));
      i = at + 5;
    } else {
      // The first "\0" that forms no escape stops the processing: it and the rest stay.
      i = at;
      break;
    }
  }
  out.append(text.substr(i));
  return out;
}

// A field's text, trailing blanks removed unless the device keeps them.
std::string field_text(const PrintDevice& d, TableHandle t, int index) {
  std::string v = tb_get_public(t, index);
  if (!(d.device_flags & kDevNoTrim)) v = txt_trim_right(v);
  return v;
}

// An empty operator, "=" and anything not listed, "?=" included, test for equality.
bool compare_numbers(double a, std::string_view op, double b) {
  if (op == "!=" || op == "#" || op == "<>") return a != b;
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "<=") return a <= b;
  if (op == ">=") return a >= b;
  return a == b;
}

bool compare_texts(std::string_view a, std::string_view op, std::string_view b) {
  if (op == "?=") return cmp_wildcard(a, b) != 0;
  // Texts are ordered byte by byte, without regard to locale or numeric value: "10" sorts before
  // "9".
  int c = a.compare(b);
  if (op == "!=" || op == "#" || op == "<>") return c != 0;
  if (op == "<") return c < 0;
  if (op == ">") return c > 0;
  if (op == "<=") return c <= 0;
  if (op == ">=") return c >= 0;
  return c == 0;
}

}  // namespace

// Reads "$table.field operator value", for example "$CUST.QTY >= 5". Text that does not start with
// "$" is no condition and holds; a malformed one, or one whose table or field is not found, does
// not hold.
bool sect_condition(const PrintDevice& d, std::string_view text) {
  if (text.empty() || text[0] != '$') return true;
  size_t i = 1;
  std::string table, field;
  while (i < text.size() && text[i] != '.' && !is_blank(text[i])) table.push_back(text[i++]);
  if (i >= text.size() || text[i] != '.' || table.empty() || table.size() > kNameMax) return false;
  ++i;
  // Field names are digits and characters above "?".
  while (i < text.size() && (is_digit(text[i]) || static_cast<unsigned char>(text[i]) > '?'))
    field.push_back(text[i++]);
  // Since "<", "=", ">" and "?" cannot belong to a field name, they end it without a blank, as in
  // "$CUST.QTY>5".
  if (field.empty() || field.size() > kNameMax) return false;
  while (i < text.size() && is_blank(text[i])) ++i;
  // At most two operator characters are taken. The test against 0 is needed because strchr also
  // finds the terminator of its list, so a zero byte would otherwise count as an operator.
  std::string op;
  while (i < text.size() && op.size() < 2 && std::strchr("!#&<=>?|", text[i]) && text[i] != 0) op.push_back(text[i++]);
  while (i < text.size() && is_blank(text[i])) ++i;
  // The value ends at the first blank, so a text with several words is compared by its first word
  // only.
  std::string value;
  while (i < text.size() && !is_blank(text[i]) && value.size() < kConditionValueMax) value.push_back(text[i++]);

  TableHandle t = table_of(d, table);
  if (!t) return false;
  int index = tb_fieldindex(t, field);
  if (index < 0) return false;
  std::string v = tb_get_public(t, index);
  char type = tb_fieldtype(t, index);
  // For type "L" the operator and value are ignored; the field holds when its first character is
  // "1".
  if (type == 'L') return !v.empty() && v[0] == '1';
  if (type == 'N') {
    double x = vs_read_number(v);
    // Without an operator a numeric field holds when it is not zero.
    if (op.empty()) return x != 0;
    return compare_numbers(x, op, vs_read_number(value));
  }
  // Text fields are kept padded to their width; the padding is no part of the value compared.
  return compare_texts(txt_trim_right(v), op, value);
}

std::string sect_format(const PrintDevice& d, const FormItem* item, std::string_view value, std::string_view codes) {
  (void)d;
  // Codes that do not begin with "^F" leave the value unchanged, so callers can pass an item's
  // text without checking it first.
  if (codes.substr(0, 2) != "^F") return std::string(value);
  // Decimals and the width of X1 come from the item.
  FormatField field{item ? item->decimals : 0, item ? item->digits : 0};
  std::string out;
  format_codes_apply(kFormDialect, field, value, codes, out);
  return out;
}

// Fills out in three steps: fetch the field, round it if the item is decimal, then format it with
// the codes in the item's text. On false, out is empty.
bool sect_field_value(const PrintDevice& d, const FormItem& item, std::string& out) {
  out.clear();
  const FormDescription* form = item.table_name.empty() ? nullptr : form_get(d.form);
  if (!form) return false;
  TableHandle t = table_of(form, item.table_name);
  if (!t) return false;
  int index = tb_fieldindex(t, item.field_name);
  if (index < 0) return false;
  // This comes after the lookups, so the proof too is made only for fields that exist.
  if (d.device_flags & kDevFieldNames) {
    // The layout proof: "table.field" in the item's width, dots for the rest.
    std::string proof = item.table_name + "." + txt_trim_right(txt_padded(item.field_name, size_t(item.digits), 255));
    // The cut keeps the right end, so the field name survives: "CUST.NAME" in width 6 becomes
    // "T.NAME". It must precede the dots, because n - proof.size() is unsigned and would wrap for
    // a longer proof.
    size_t n = size_t(item.digits > 0 ? item.digits : 0);
    if (proof.size() > n) proof = proof.substr(proof.size() - n);
    proof.append(n - proof.size(), '.');
    out = proof;
    return true;
  }
  std::string v = tb_get_public(t, index);
  if (item.value_kind == ItemValueKind::kDecimal) {
    const FieldDescriptor* f = tb_field(t, index);
    // The item's decimals count only when it also has a width; otherwise the field's own are used,
    // or 0 without a descriptor.
    int decimals = item.digits > 0 ? item.decimals : (f ? f->decimals : 0);
    double x = vs_read_number(v);
    // Zero prints as empty text. The test sees the value before rounding, so a small value that
    // rounds to zero still goes through decimal_round_text.
    if (x == 0)
      v.clear();
    else
      decimal_round_text(x, decimals, v);
  }
  if (!(d.device_flags & kDevNoTrim)) v = txt_trim_right(v);
  out = sect_format(d, &item, v, item.text);
  return true;
}

std::string sect_substitute(const PrintDevice& d, const FormItem* item, std::string_view text) {
  // Escapes are replaced first, so an escaped character can be part of a reference. Inserted field
  // values go straight to out and are not scanned again.
  std::string src = unescape(text);
  std::string out;
  size_t i = 0;
  while (i < src.size()) {
    size_t at = src.find("[$", i);
    if (at == std::string::npos) break;
    out.append(src, i, at - i);
    size_t close = src.find(']', at + 2);
    // A reference without "]" ends the work: the text before it is returned and the rest is
    // dropped. A missing dot or an overlong part below does the same.
    if (close == std::string::npos) return out;
    std::string_view ref(src.data() + at + 2, close - at - 2);
    size_t colon = ref.find(':');
    // Without a colon the position is npos, and substr then takes the whole reference as the name.
    std::string_view name = ref.substr(0, colon);
    std::string_view codes = colon == std::string_view::npos ? std::string_view() : ref.substr(colon + 1);
    // The last dot separates the field, so "A.B.C" means field "C" of table "A.B".
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return out;
    std::string_view table = name.substr(0, dot), field = name.substr(dot + 1);
    if (table.size() > kRefTableMax || field.size() > kRefFieldMax || codes.size() > kRefCodesMax) return out;
    // An unknown table or field adds nothing, and the scan goes on after the "]".
    if (TableHandle t = table_of(d, table)) {
      int index = tb_fieldindex(t, field);
      // The prefix and closing comma give the codes the form sect_format expects; a reference
      // without codes passes "^F,".
      if (index >= 0) out += sect_format(d, item, field_text(d, t, index), "^F" + std::string(codes) + ",");
    }
    i = close + 1;
  }
  if (i < src.size()) out.append(src, i, std::string::npos);
  return out;
}

}  // namespace output
