// Code 39: the symbol table and the element run between the "*" start and stop symbols.
#include <cstring>

#include "output/barcode.h"

namespace output {

namespace {

struct Symbol {
  char c;
  const char* elements;  // bar, space, bar, ... nine elements
};

// The standard Code 39 table: three of the nine elements of each symbol are wide.
constexpr Symbol kSymbols[] = {
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"}, {'4', "nnnwwnnnw"},
    {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"}, {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"},
    {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"}, {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"},
    {'F', "nnwnwwnnn"}, {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"}, {'O', "wnnnwnnwn"},
    {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"}, {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"},
    {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"}, {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"},
    {'Z', "nwwnwnnnn"}, {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'$', "nwnwnwnnn"},
    {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"}, {'*', "nwnnwnwnn"},
};

void append(std::vector<BarElement>& out, std::string_view elements) {
  for (size_t i = 0; i < elements.size(); ++i) out.push_back({i % 2 == 0, elements[i] == 'w'});
  out.push_back({false, false});  // the gap between symbols
}

}  // namespace

std::string_view bc_code39_symbol(char c) {
  for (const Symbol& s : kSymbols)
    if (s.c == c) return s.elements;
  return {};
}

size_t bc_code39_refused(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - 'a' + 'A') : text[i];
    // A "*" inside the text would end the symbol early.
    if (c == '*' || bc_code39_symbol(c).empty()) return i;
  }
  return std::string_view::npos;
}

std::vector<BarElement> bc_code39(std::string_view text) {
  std::vector<BarElement> out;
  if (bc_code39_refused(text) != std::string_view::npos) return out;
  append(out, bc_code39_symbol('*'));
  for (char c : text) append(out, bc_code39_symbol(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c));
  append(out, bc_code39_symbol('*'));
  return out;
}

}  // namespace output
