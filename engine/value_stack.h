// The typed value stack on which field values are pushed, reshaped and popped as text.
// Rows and body are allocated once per stack; string entries live in the body, so a run
// of operations costs no allocation per value.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

enum class VsType : uint8_t {
  kVsBool = 0,
  kVsChar = 1,
  kVsInt = 2,
  kVsUint = 3,
  kVsLong = 4,
  kVsDouble = 5,
  kVsString = 6,
  kVsBlock = 7,
};

// Stack errors: each ends the program with a crash report holding the stack dump.
enum class VsError {
  kVsNoMemory = 2001,      // the stack (record, rows or body) cannot be allocated
  kVsUnderflow = 2002,     // pop from an empty stack
  kVsRowsFull = 2003,      // push with every row in use
  kVsBodyFull = 2004,      // string push or growth with too few free body bytes
  kVsBodyNegative = 2005,  // giving body bytes back would make the used count negative
  kVsTextMemory = 2006,    // the growing text buffer of pop text cannot be allocated
};

constexpr int kVsCategory = 16;
constexpr int kVsBlockReserve = 48;
constexpr int kVsDefaultRows = 300;
constexpr int kVsDefaultBody = 3000;
constexpr size_t kVsSharedText = 10000;

struct VsEntry {
  VsType type = VsType::kVsBool;
  union {
    bool b;
    char c;
    int32_t i;
    uint32_t u;
    long l;
    double d;
  } value{};
  int capacity = 0;  // string: bytes reserved in the body (at least the length)
  int length = 0;    // string: characters in use
  int data = -1;     // string, block: offset of the text (or block record) in the body
};

struct ValueStack {
  int error_number = 0;  // the number of the VsError that ended the program
  int rows_used = 0;
  int rows_max = 0;
  VsEntry* rows = nullptr;  // entry 0 is the bottom
  int body_used = 0;
  int body_max = 0;
  char* body_start = nullptr;
  char* body_current = nullptr;  // the next free byte
  VsEntry* last = nullptr;       // the entry touched last
};

// Creation and release. 0 rows or 0 body bytes give 300 rows or 3000 bytes. A new stack
// holds one block entry at the bottom.
ValueStack* vs_create(int rows, int body_bytes);
void vs_release(ValueStack* s);
// Drops everything down to the bottom block (a cheap reuse of a working stack).
void vs_reset(ValueStack* s);
// The stack kept in the application context (100 rows, 1000 body bytes).
ValueStack* vs_context_stack();

// Push and pop.
void vs_push_text(ValueStack* s, const char* text, int length, int reserve = 0);
inline void vs_push_text(ValueStack* s, std::string_view text) { vs_push_text(s, text.data(), int(text.size()), 0); }
void vs_push_number(ValueStack* s, double x);
void vs_push_long(ValueStack* s, long x);
void vs_push_bool(ValueStack* s, bool x);
double vs_pop_number(ValueStack* s);
void vs_pop(ValueStack* s);
// Pops the top as text into out: at most maximum - 1 characters when maximum is positive
// (the zero byte of the caller's buffer takes the last one), no limit when negative.
void vs_pop_text(ValueStack* s, std::string& out, int decimals, long maximum = -1);
// Pops the top as text into the shared buffer (or the grown one for long texts); the view
// stays valid until the next pop text without a buffer.
std::string_view vs_pop_text(ValueStack* s, int decimals);
void vs_join(ValueStack* s);
int vs_top_length(const ValueStack* s);
// The text of the top string entry; nullptr when the top is not a string.
const char* vs_top_text(const ValueStack* s);
std::string_view vs_top_view(const ValueStack* s);
// Free body bytes (what a push or growth may still take).
int vs_body_free(const ValueStack* s);

// Number to text: d >= 0 fixed with d decimals; d < 0 "%f" with trailing zeros (and a then
// trailing ".") removed.
void vs_double_text(double x, int decimals, std::string& out);
// Leading decimal number of a text: blanks, sign, digits, point, exponent; 0 when none.
double vs_read_number(std::string_view text);

// Operations on the top string; each does nothing when the top is not a string.
void vs_set_length(ValueStack* s, int n, char fill);
void vs_right_align(ValueStack* s, int n, char fill);
void vs_keep_last(ValueStack* s, int n);
void vs_substring(ValueStack* s, int start, int n);
void vs_from(ValueStack* s, int start);
void vs_remove_char(ValueStack* s, char c);
void vs_digits_only(ValueStack* s);
void vs_replace_char(ValueStack* s, char a, char b);
void vs_trim_left(ValueStack* s);
void vs_trim_right(ValueStack* s);
void vs_lower(ValueStack* s);
void vs_upper(ValueStack* s);
void vs_mask(ValueStack* s, std::string_view mask);
// Pops the top number (any type) and pushes its text with separators when they fit.
void vs_thousands(ValueStack* s, int width, int decimals);
void vs_pad_to_tab(ValueStack* s, int n);
void vs_empty_if_equal(ValueStack* s, std::string_view text);
void vs_label_escape(ValueStack* s);

// The stack dump of the crash report.
void vs_dump(const ValueStack* s, std::FILE* f);
// Sets the error number and raises the fatal application error (does not return).
[[noreturn]] void vs_fail(ValueStack* s, VsError error);

}  // namespace engine
