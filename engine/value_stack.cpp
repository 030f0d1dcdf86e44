// The value stack: rows, body accounting, push and pop, and the string operations on the top.
#include "engine/value_stack.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "app/context.h"
#include "app/crash_report.h"
#include "app/text.h"

using namespace core;

namespace engine {

namespace {

// The context stack and the shared text buffers of pop text live in the context.
struct StackState : ContextState {
  ValueStack* context_stack = nullptr;
  std::string shared;  // texts up to 10,000 bytes
  std::string grown;   // longer texts; kept and reused
  std::string scratch;  // for the operations that rebuild the top (mask, label escape)
  ~StackState() override { vs_release(context_stack); }
};

// Scratch for the operations that rebuild the top (mask, label escape); reused.
std::string& scratch() { return app().state<StackState>().scratch; }

inline VsEntry* top_entry(ValueStack* s) { return s && s->rows_used > 0 ? &s->rows[s->rows_used - 1] : nullptr; }

inline VsEntry* top_string(ValueStack* s) {
  VsEntry* e = top_entry(s);
  if (!e || e->type != VsType::kVsString) return nullptr;
  s->last = e;
  return e;
}

// Entries hold offsets into the body, not pointers. Only strings and blocks have one; for numbers
// data stays -1.
inline char* text_of(ValueStack* s, const VsEntry* e) { return s->body_start + e->data; }

VsEntry* new_row(ValueStack* s) {
  if (s->rows_used >= s->rows_max) vs_fail(s, VsError::kVsRowsFull);
  VsEntry* e = &s->rows[s->rows_used++];
  *e = VsEntry{};
  s->last = e;
  return e;
}

void take_body(ValueStack* s, int bytes) {
  if (bytes > s->body_max - s->body_used) vs_fail(s, VsError::kVsBodyFull);
  s->body_used += bytes;
  s->body_current += bytes;
}

void give_body(ValueStack* s, int bytes) {
  if (s->body_used - bytes < 0) vs_fail(s, VsError::kVsBodyNegative);
  s->body_used -= bytes;
  s->body_current -= bytes;
}

// Makes room for n characters in the top string (it owns the end of the body).
inline void reserve_top(ValueStack* s, VsEntry* e, int n) {
  if (n <= e->capacity) return;
  // Only the growth is taken, since the zero byte was already counted at the push. Capacity is
  // raised after take_body succeeds, so a failed growth leaves the entry describing bytes it
  // really has.
  take_body(s, n - e->capacity);
  e->capacity = n;
}

inline void set_top_length(ValueStack* s, VsEntry* e, int n) {
  // n must lie between 0 and capacity. The zero byte may sit at offset capacity because each
  // string occupies capacity + 1 bytes. Shrinking leaves capacity alone, so the space can be
  // filled again without taking more body.
  e->length = n;
  text_of(s, e)[n] = 0;
}

// The top string becomes text (which must not point into the stack's body).
void replace_top(ValueStack* s, VsEntry* e, std::string_view text) {
  reserve_top(s, e, int(text.size()));
  if (!text.empty()) std::memcpy(text_of(s, e), text.data(), text.size());
  set_top_length(s, e, int(text.size()));
}

inline bool is_c_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void entry_text(ValueStack* s, const VsEntry* e, int decimals, std::string& out) {
  char buf[32];
  switch (e->type) {
    case VsType::kVsBool:
      out.assign(e->value.b ? "1" : "0");
      break;
    case VsType::kVsChar:
      out.assign(buf, size_t(std::snprintf(buf, sizeof buf, "%d", int(e->value.c))));
      break;
    case VsType::kVsInt:
      out.assign(buf, size_t(std::snprintf(buf, sizeof buf, "%d", e->value.i)));
      break;
    case VsType::kVsUint:
      out.assign(buf, size_t(std::snprintf(buf, sizeof buf, "%u", e->value.u)));
      break;
    case VsType::kVsLong:
      out.assign(buf, size_t(std::snprintf(buf, sizeof buf, "%ld", e->value.l)));
      break;
    case VsType::kVsDouble:
      vs_double_text(e->value.d, decimals, out);
      break;
    case VsType::kVsString:
      out.assign(text_of(s, e), size_t(e->length));
      break;
    default:
      out.clear();
      break;
  }
}

}  // namespace

ValueStack* vs_create(int rows, int body_bytes) {
  if (rows <= 0) rows = kVsDefaultRows;
  if (body_bytes <= 0) body_bytes = kVsDefaultBody;
  ValueStack* s = new (std::nothrow) ValueStack;
  if (!s) vs_fail(nullptr, VsError::kVsNoMemory);
  s->rows = new (std::nothrow) VsEntry[size_t(rows)];
  if (!s->rows) vs_fail(s, VsError::kVsNoMemory);
  s->body_start = new (std::nothrow) char[size_t(body_bytes)];
  if (!s->body_start) vs_fail(s, VsError::kVsNoMemory);
  s->rows_max = rows;
  s->body_max = body_bytes;
  s->body_current = s->body_start;
  vs_reset(s);
  return s;
}

void vs_release(ValueStack* s) {
  if (!s) return;
  delete[] s->rows;
  delete[] s->body_start;
  delete s;
}

void vs_reset(ValueStack* s) {
  s->rows_used = 0;
  s->body_used = 0;
  s->body_current = s->body_start;
  s->error_number = 0;
  // The bottom block keeps the stack from ever being empty between operations.
  vs_push_text(s, nullptr, 0, kVsBlockReserve);
  VsEntry* e = &s->rows[0];
  e->type = VsType::kVsBlock;
  int32_t args = 0;
  std::memcpy(text_of(s, e), &args, sizeof args);
}

ValueStack* vs_context_stack() {
  StackState& st = app().state<StackState>();
  if (!st.context_stack) st.context_stack = vs_create(100, 1000);
  return st.context_stack;
}

void vs_push_text(ValueStack* s, const char* text, int length, int reserve) {
  if (length < 0) length = 0;
  VsEntry* e = new_row(s);
  e->type = VsType::kVsString;
  e->capacity = length > reserve ? length : reserve;
  e->length = length;
  e->data = s->body_used;
  take_body(s, e->capacity + 1);
  char* p = text_of(s, e);
  if (text)
    std::memcpy(p, text, size_t(length));
  else
    std::memset(p, 0, size_t(length));
  p[length] = 0;
}

void vs_push_number(ValueStack* s, double x) {
  VsEntry* e = new_row(s);
  e->type = VsType::kVsDouble;
  e->value.d = std::floor((x + 0.000001) * 100000.0) / 100000.0;
}

void vs_push_long(ValueStack* s, long x) {
  VsEntry* e = new_row(s);
  e->type = VsType::kVsLong;
  e->value.l = x;
}

void vs_push_bool(ValueStack* s, bool x) {
  VsEntry* e = new_row(s);
  e->type = VsType::kVsBool;
  e->value.b = x;
}

void vs_pop(ValueStack* s) {
  if (s->rows_used <= 0) vs_fail(s, VsError::kVsUnderflow);
  VsEntry* e = &s->rows[s->rows_used - 1];
  if (e->type == VsType::kVsString || e->type == VsType::kVsBlock) give_body(s, e->capacity + 1);
  --s->rows_used;
  s->last = s->rows_used > 0 ? &s->rows[s->rows_used - 1] : nullptr;
}

double vs_pop_number(ValueStack* s) {
  if (s->rows_used <= 0) vs_fail(s, VsError::kVsUnderflow);
  const VsEntry* e = &s->rows[s->rows_used - 1];
  double x = 0;
  switch (e->type) {
    case VsType::kVsBool:
      x = e->value.b ? 1 : 0;
      break;
    case VsType::kVsChar:
      x = e->value.c;
      break;
    case VsType::kVsInt:
      x = e->value.i;
      break;
    case VsType::kVsUint:
      x = e->value.u;
      break;
    case VsType::kVsLong:
      x = double(e->value.l);
      break;
    case VsType::kVsDouble:
      x = e->value.d;
      break;
    case VsType::kVsString:
      x = vs_read_number(std::string_view(text_of(s, e), size_t(e->length)));
      break;
    default:
      x = 0;
      break;
  }
  vs_pop(s);
  return x;
}

void vs_pop_text(ValueStack* s, std::string& out, int decimals, long maximum) {
  if (s->rows_used <= 0) vs_fail(s, VsError::kVsUnderflow);
  entry_text(s, &s->rows[s->rows_used - 1], decimals, out);
  // The caller's buffer holds maximum bytes with the zero byte: one character fewer.
  if (maximum > 0 && out.size() > size_t(maximum - 1))
    out.resize(size_t(maximum - 1));
  else if (maximum == 0)
    out.clear();
  vs_pop(s);
}

std::string_view vs_pop_text(ValueStack* s, int decimals) {
  if (s->rows_used <= 0) vs_fail(s, VsError::kVsUnderflow);
  StackState& st = app().state<StackState>();
  const VsEntry* e = &s->rows[s->rows_used - 1];
  size_t need = e->type == VsType::kVsString ? size_t(e->length) : 0;
  std::string* target = &st.shared;
  try {
    if (st.shared.capacity() < kVsSharedText) st.shared.reserve(kVsSharedText);
    if (need >= kVsSharedText) {
      target = &st.grown;
      target->reserve(need + 1);
    }
  } catch (const std::bad_alloc&) {
    vs_fail(s, VsError::kVsTextMemory);
  }
  entry_text(s, e, decimals, *target);
  vs_pop(s);
  return *target;
}

void vs_join(ValueStack* s) {
  if (s->rows_used < 2) return;
  VsEntry* up = &s->rows[s->rows_used - 1];
  VsEntry* low = &s->rows[s->rows_used - 2];
  if (up->type != VsType::kVsString || low->type != VsType::kVsString) return;
  // The upper text moves directly behind the lower one; its bytes go to the lower entry.
  char* lp = text_of(s, low);
  std::memmove(lp + low->length, text_of(s, up), size_t(up->length));
  low->capacity += up->capacity + 1;
  low->length += up->length;
  lp[low->length] = 0;
  --s->rows_used;
  s->last = low;
}

int vs_top_length(const ValueStack* s) {
  if (!s || s->rows_used <= 0) return 0;
  const VsEntry* e = &s->rows[s->rows_used - 1];
  return e->type == VsType::kVsString ? e->length : 0;
}

const char* vs_top_text(const ValueStack* s) {
  if (!s || s->rows_used <= 0) return nullptr;
  const VsEntry* e = &s->rows[s->rows_used - 1];
  return e->type == VsType::kVsString ? s->body_start + e->data : nullptr;
}

std::string_view vs_top_view(const ValueStack* s) {
  const char* p = vs_top_text(s);
  return p ? std::string_view(p, size_t(vs_top_length(s))) : std::string_view();
}

int vs_body_free(const ValueStack* s) { return s->body_max - s->body_used; }

void vs_double_text(double x, int decimals, std::string& out) {
  // to_chars gives the same digits as the C library's fixed format ("%.*f", "%f").
  int precision = decimals >= 0 ? decimals : 6;
  // Six decimals fit for the largest double, which has 309 integer digits. A large decimals value
  // can exceed the buffer, and then the snprintf branch measures the text first.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, precision);
  if (r.ec == std::errc()) {
    out.assign(buf, size_t(r.ptr - buf));
  } else {
    int n = std::snprintf(nullptr, 0, "%.*f", precision, x);
    // One extra byte is held for the zero that snprintf writes, and dropped again afterwards.
    out.resize(size_t(n < 0 ? 0 : n) + 1);
    std::snprintf(out.data(), out.size(), "%.*f", precision, x);
    out.resize(size_t(n < 0 ? 0 : n));
  }
  // The search for a point protects integer zeros: "2.500000" becomes "2.5" and "3.000000" becomes
  // "3", but a text without a point is not trimmed.
  if (decimals < 0 && out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
}

double vs_read_number(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && is_c_space((unsigned char)text[i])) ++i;
  bool negative = false;
  // The sign is taken by hand because from_chars does not accept a leading plus. A second sign is
  // neither digit nor point, so "--5" reads as 0.
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Only decimal forms: no hexadecimal, no "inf" or "nan".
  if (i >= n) return 0;
  bool digit = text[i] >= '0' && text[i] <= '9';
  bool point = text[i] == '.' && i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '9';
  if (!digit && !point) return 0;
  double x = 0;
  // Parsing stops at the first character that does not belong to the number, so "12,5" gives 12
  // and "7 kg" gives 7.
  auto r = std::from_chars(text.data() + i, text.data() + n, x, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range)
    x = HUGE_VAL;
  else if (r.ec != std::errc())
    return 0;
  return negative ? -x : x;
}

void vs_set_length(ValueStack* s, int n, char fill) {
  VsEntry* e = top_string(s);
  if (!e) return;
  if (n < 0) n = 0;
  // A shorter text is filled on the right up to n, a longer one is cut; "AB" with n 4 and fill '.'
  // becomes "AB..".
  if (e->length < n) {
    reserve_top(s, e, n);
    std::memset(text_of(s, e) + e->length, (unsigned char)fill, size_t(n - e->length));
  }
  set_top_length(s, e, n);
}

// Trailing blanks and control characters are dropped before aligning, so "AB  " with n 5 and fill
// '0' becomes "000AB". A text still too long keeps its last n characters: "12345" with n 3 becomes
// "345".
void vs_right_align(ValueStack* s, int n, char fill) {
  VsEntry* e = top_string(s);
  if (!e) return;
  if (n < 0) n = 0;
  char* p = text_of(s, e);
  int len = e->length;
  while (len > 0 && (unsigned char)p[len - 1] <= 32) --len;
  if (len < n) {
    reserve_top(s, e, n);
    p = text_of(s, e);
    std::memmove(p + (n - len), p, size_t(len));
    std::memset(p, (unsigned char)fill, size_t(n - len));
  } else if (len > n) {
    std::memmove(p, p + (len - n), size_t(n));
  }
  set_top_length(s, e, n);
}

void vs_keep_last(ValueStack* s, int n) {
  VsEntry* e = top_string(s);
  if (!e) return;
  if (n < 0) n = 0;
  if (n < e->length) {
    char* p = text_of(s, e);
    std::memmove(p, p + (e->length - n), size_t(n));
    set_top_length(s, e, n);
  }
}

// start counts from 1: "ABCDE" from 3 drops two characters and leaves "CDE". Zero or less changes
// nothing, and a start past the end leaves an empty string.
void vs_from(ValueStack* s, int start) {
  VsEntry* e = top_string(s);
  if (!e || start <= 0) return;
  int drop = start - 1 > e->length ? e->length : start - 1;
  char* p = text_of(s, e);
  std::memmove(p, p + drop, size_t(e->length - drop));
  set_top_length(s, e, e->length - drop);
}

// The result has exactly n characters, padded with blanks where the text ends early: "ABCDE" from
// 4 with n 3 gives "DE ".
void vs_substring(ValueStack* s, int start, int n) {
  if (!top_string(s)) return;
  vs_from(s, start);
  vs_set_length(s, n, ' ');
}

// Keeps the characters for which keep() holds.
template <class Keep>
static void filter_top(ValueStack* s, Keep keep) {
  VsEntry* e = top_string(s);
  if (!e) return;
  char* p = text_of(s, e);
  // Filtering in place works because the write index never passes the read index.
  int w = 0;
  for (int r = 0; r < e->length; ++r)
    if (keep((unsigned char)p[r])) p[w++] = p[r];
  set_top_length(s, e, w);
}

void vs_remove_char(ValueStack* s, char c) {
  filter_top(s, [c](unsigned char x) { return x != (unsigned char)c; });
}

void vs_digits_only(ValueStack* s) {
  filter_top(s, [](unsigned char x) { return x >= '0' && x <= '9'; });
}

void vs_replace_char(ValueStack* s, char a, char b) {
  VsEntry* e = top_string(s);
  if (!e) return;
  char* p = text_of(s, e);
  for (int i = 0; i < e->length; ++i)
    if (p[i] == a) p[i] = b;
}

void vs_trim_left(ValueStack* s) {
  VsEntry* e = top_string(s);
  if (!e) return;
  char* p = text_of(s, e);
  int i = 0;
  while (i < e->length && (unsigned char)p[i] <= 32) ++i;
  if (i) {
    std::memmove(p, p + i, size_t(e->length - i));
    set_top_length(s, e, e->length - i);
  }
}

void vs_trim_right(ValueStack* s) {
  VsEntry* e = top_string(s);
  if (!e) return;
  char* p = text_of(s, e);
  int len = e->length;
  while (len > 0 && (unsigned char)p[len - 1] <= 32) --len;
  set_top_length(s, e, len);
}

void vs_lower(ValueStack* s) {
  VsEntry* e = top_string(s);
  if (!e) return;
  char* p = text_of(s, e);
  for (int i = 0; i < e->length; ++i) p[i] = char(txt_lower_char((unsigned char)p[i]));
}

void vs_upper(ValueStack* s) {
  VsEntry* e = top_string(s);
  if (!e) return;
  char* p = text_of(s, e);
  for (int i = 0; i < e->length; ++i) p[i] = char(txt_upper_char((unsigned char)p[i]));
}

// Each '#' takes the next character and other mask characters are copied: "1234" with "##-##"
// gives "12-34", and "12" gives just "12". Characters left over when the mask ends are lost, so
// "12345" also gives "12-34". An empty mask leaves the text alone.
void vs_mask(ValueStack* s, std::string_view mask) {
  VsEntry* e = top_string(s);
  if (!e || mask.empty()) return;
  const char* old = text_of(s, e);
  std::string& out = scratch();
  out.clear();
  int used = 0;
  for (char m : mask) {
    if (used >= e->length) break;  // mask characters after the last one used are dropped
    if (m == '#')
      out.push_back(old[used++]);
    else
      out.push_back(m);
  }
  // The result was built in scratch because it can be longer than the text it is read from, and
  // replace_top needs a source outside the body.
  replace_top(s, e, out);
}

void vs_thousands(ValueStack* s, int width, int decimals) {
  double x = vs_pop_number(s);
  std::string& text = scratch();
  vs_double_text(x, decimals, text);
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t end = start;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  size_t digits = end - start;
  // Six integer digits need one separator and seven need two; subtracting 1 avoids a leading
  // comma.
  size_t commas = digits > 0 ? (digits - 1) / 3 : 0;
  // Separators are all or nothing. 1234567.5 with 2 decimals is "1234567.50", 10 characters, so
  // width 12 gives "1,234,567.50" and width 11 leaves it plain. A negative width means no
  // separators.
  if (commas > 0 && width >= 0 && text.size() + commas <= size_t(width)) {
    // Separators go in from the right end of the integer part.
    text.resize(text.size() + commas);
    // The decimals move right first, which frees the gap that the loop below fills from the right
    // without overwriting unread digits.
    std::memmove(text.data() + end + commas, text.data() + end, text.size() - commas - end);
    size_t w = end + commas, r = end, group = 0;
    while (r > start) {
      text[--w] = text[--r];
      if (++group == 3 && r > start) {
        text[--w] = ',';
        group = 0;
      }
    }
  }
  vs_push_text(s, text);
}

void vs_pad_to_tab(ValueStack* s, int n) {
  VsEntry* e = top_string(s);
  if (!e || n == e->length) return;
  if (n > e->length) {
    // One tab stands for all the missing columns, so the length grows by 1 and not to n. The push
    // needs a free row for a moment, even though the join gives it back.
    vs_push_text(s, "\t", 1, 0);
    vs_join(s);
  } else {
    set_top_length(s, e, n < 0 ? 0 : n);
  }
}

void vs_empty_if_equal(ValueStack* s, std::string_view text) {
  VsEntry* e = top_string(s);
  if (!e) return;
  // The match is exact, byte for byte, and the emptied string stays on the stack as an entry.
  if (std::string_view(text_of(s, e), size_t(e->length)) == text) set_top_length(s, e, 0);
}

// Each listed byte becomes three characters, a backslash and two more, so "a[b" turns into
// "a\8Eb". Several bytes share one escape, so the change cannot be reversed.
void vs_label_escape(ValueStack* s) {
  VsEntry* e = top_string(s);
  if (!e) return;
  std::string& out = scratch();
  out.clear();
  const char* p = text_of(s, e);
  for (int i = 0; i < e->length; ++i) {
    unsigned char c = (unsigned char)p[i];
    switch (c) {
      case '\t':
        out += "\\09";
        break;
      case '[':
      case '{':
      case 0x84:
      case 0x8E:
        out += "\\8E";
        break;
      case '\\':
      case '|':
      case 0x94:
      case 0x99:
        out += "\\99";
        break;
      case ']':
      case '}':
      case 0x86:
      case 0x8F:
        out += "\\8F";
        break;
      default:
        out.push_back(char(c));
        break;
    }
  }
  // Popping first gives the old bytes back, so the longer text needs free body only for the
  // difference.
  vs_pop(s);
  vs_push_text(s, out);
}

void vs_dump(const ValueStack* s, std::FILE* f) {
  std::fprintf(f, "Current stack\r\n");
  if (!s) return;
  long cur = s->body_current && s->body_start ? long(s->body_current - s->body_start) : 0;
  std::fprintf(f, "Rows  used: %-8d max: %-8d\r\n", s->rows_used, s->rows_max);
  std::fprintf(f, "Body  used: %-8d max: %-8d\r\n", s->body_used, s->body_max);
  std::fprintf(f, "Body start: %-8d cur: %-8ld\r\n", 0, cur);
  if (!s->rows) return;
  for (int i = s->rows_used - 1; i >= 0; --i) {
    const VsEntry& e = s->rows[i];
    std::fprintf(f, "%3d) ", i);
    switch (e.type) {
      case VsType::kVsBool:
        std::fprintf(f, "bool   <%d>", int(e.value.b));
        break;
      case VsType::kVsChar:
        std::fprintf(f, "char   <%c><%d>", e.value.c, int(e.value.c));
        break;
      case VsType::kVsInt:
        std::fprintf(f, "int    <%d>", e.value.i);
        break;
      case VsType::kVsUint:
        std::fprintf(f, "uint   <%ud>", e.value.u);
        break;
      case VsType::kVsLong:
        std::fprintf(f, "long   <%ld>", e.value.l);
        break;
      case VsType::kVsDouble:
        std::fprintf(f, "double <%f>", e.value.d);
        break;
      case VsType::kVsString:
        if (s->error_number == int(VsError::kVsBodyFull) || e.data < 0 || e.data + e.capacity >= s->body_max)
          std::fprintf(f, "string <len=%d dim=%d> </unknown/>", e.length, e.capacity);
        else
          std::fprintf(f, "string <len=%d dim=%d> <%s>", e.length, e.capacity, s->body_start + e.data);
        break;
      case VsType::kVsBlock: {
        int32_t args = 0;
        if (e.data >= 0 && e.data + int(sizeof args) <= s->body_max)
          std::memcpy(&args, s->body_start + e.data, sizeof args);
        std::fprintf(f, "block  <args=%d>", args);
        break;
      }
      default:
        std::fprintf(f, "unknown");
        break;
    }
    std::fprintf(f, "\r\n");
  }
}

void vs_fail(ValueStack* s, VsError error) {
  const int number = int(error);
  if (s) s->error_number = number;
  app_fatal_error(kVsCategory, number, [s](std::FILE* f) { vs_dump(s, f); }, {"Stack error"});
}

}  // namespace engine
