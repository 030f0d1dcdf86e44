// The program's own bar codes: module patterns of each symbology, computed from the text
// alone, so that drawing and checking share one source.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace output {

// One bar or space of a width-coded symbology (Interleaved 2 of 5, Code 39, 2 of 5).
struct BarElement {
  bool bar = true;
  bool wide = false;
  bool operator==(const BarElement&) const = default;
};

// Interleaved 2 of 5 (bar type "A"): start, digit pairs (first digit in the bars, second in
// the spaces), stop. An odd count of digits gets a 0 in front, as readers expect (24158 is
// read as 024158, never as 241580); other characters count as 0.
std::vector<BarElement> bc_interleaved25(std::string_view text);
// 2 of 5 with bars only (bar type "C"): the start and stop of "A", each digit five bars each
// followed by a narrow space.
std::vector<BarElement> bc_industrial25(std::string_view text);
// The five bar widths of a digit in both 2 of 5 symbologies (true is wide).
std::vector<bool> bc_2of5_digit(int digit);

// Code 39 (bar type "B") between the start and stop symbols "*": five bars and five spaces
// per symbol, the fifth space being the narrow gap. Lower-case letters are drawn as
// capitals. Empty when the text holds a character outside the symbology.
std::vector<BarElement> bc_code39(std::string_view text);
// Where the first character lies that Code 39 cannot carry (it carries digits, letters,
// space, "-", ".", "$", "/", "+" and "%"); npos when there is none.
size_t bc_code39_refused(std::string_view text);
// The nine elements of one symbol, "n" narrow and "w" wide from the first bar on; "*" is the
// start and stop symbol; empty for a character without a symbol.
std::string_view bc_code39_symbol(char c);

// Code 128 (bar types "F", and "G" with the function 1 symbol after the start). Mode 10, 11
// and 12 force the start set A, B or C. The answer is every symbol value from the start to
// the stop (106), the check symbol before the stop.
constexpr int kC128StartA = 103, kC128StartB = 104, kC128StartC = 105, kC128Stop = 106;
constexpr int kC128Shift = 98, kC128CodeC = 99, kC128CodeB = 100, kC128Fnc1 = 102;
std::vector<int> bc_code128_symbols(std::string_view text, int mode, bool fnc1);
// The six (the stop: seven) element widths of a symbol value, from its first bar.
std::string_view bc_code128_widths(int value);
// Modules of a symbol run: "1" a bar module, "0" a space module.
std::string bc_code128_modules(const std::vector<int>& symbols);

// EAN-13 (13 characters) or EAN-8 (8 characters) of digits: the modules from the first guard
// to the last ("1" bar) and a mask that marks the guard modules with "g". Any other text
// gives empty patterns.
struct EanPattern {
  std::string modules;
  std::string guards;
};
EanPattern bc_ean(std::string_view text);
// The check digit of the first 12 (EAN-13) or 7 (EAN-8) digits.
char bc_ean_check_digit(std::string_view digits);
// The text an EAN symbol carries: 12 or 7 digits get their check digit; 13 or 8 digits stay.
enum class EanText { kComplete, kCheckAdded, kCheckWrong, kNotEan };
EanText bc_ean_text(std::string_view text, std::string& out);

// Dot code (bar type "O"): the dots to draw as (column, level) cells, column counted in dot
// pitches from the left, level in pitches from the bottom (0) upwards. Empty unless the text
// has 24 to 63 characters.
struct DotCell {
  int column = 0;
  int level = 0;
  bool operator==(const DotCell&) const = default;
};
std::vector<DotCell> bc_dotcode(std::string_view text);

}  // namespace output
