// The format codes ("N8.2", "B10.48", "U'##-##'", "X2", "&", "=", ...): one engine for code
// templates and forms, whose few differing rules a dialect names.
#pragma once
#include <climits>
#include <string>
#include <string_view>

namespace engine {

// The rules in which code templates and forms part ways. Everything else about a code is the
// same in both.
struct FormatDialect {
  // A letter without digits has n = 0 (unless a point follows directly), and a point
  // without digits has m = 0; otherwise a number is given only where digits stand.
  bool bare_numbers_given = false;
  // Codes after "=" reshape the joined result; otherwise they are passed over letter by
  // letter until "&" opens a new piece.
  bool codes_after_close = false;
  // A number read from the value is kept to five decimals first (as the value stack keeps
  // numbers); otherwise it is taken with every digit it has.
  bool numbers_to_five_decimals = false;
  // F of a zero value gives an empty text.
  bool zero_f_empty = false;
  // Decimals of F without m (-1: as many as the number has).
  int f_decimals = 0;
  // N aligns to the right only in a width above zero; otherwise in any width written.
  bool n_needs_width = false;
  // X10 rounds to a whole number.
  bool x10_rounds = false;
};

// The field a value comes from: decimals of D and N without a number, and the width X1 fits
// the value to (kNoWidth: X1 only adds its tab).
struct FormatField {
  static constexpr int kNoWidth = INT_MAX;
  int decimals = 0;
  int width = kNoWidth;
};

// Code templates: numbers to five decimals, two decimals by default, F of zero empty.
inline constexpr FormatDialect kTemplateDialect{
    .bare_numbers_given = true,
    .codes_after_close = true,
    .numbers_to_five_decimals = true,
    .zero_f_empty = true,
    .f_decimals = -1,
};
inline constexpr FormatField kTemplateField{2, FormatField::kNoWidth};

// Forms: numbers with every digit, decimals and width from the form item, N and X10 as forms
// have them.
inline constexpr FormatDialect kFormDialect{
    .n_needs_width = true,
    .x10_rounds = true,
};

// Applies the codes (an optional leading "^F" is skipped; "," ends them) to value; the result
// goes to out.
void format_codes_apply(const FormatDialect& dialect, const FormatField& field, std::string_view value,
                        std::string_view codes, std::string& out);

// The Code 128 subset switches of X21 and X22: ">5" before and ">6" after each long digit run.
void format_code128_switches(std::string_view value, std::string& out);

}  // namespace engine
