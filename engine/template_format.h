// Format codes of field references ("N8.2", "B10.48", "U'##-##'", "X2", "&", ...).
#pragma once
#include <string>
#include <string_view>

// Applies the codes (an optional leading "^F" is skipped) to value; the result goes to out.
void tpl_format(std::string_view value, std::string_view codes, std::string& out);

// The Code 128 subset switches of X21 and X22: ">5" before and ">6" after each long digit run.
void tpl_code128_switches(std::string_view value, std::string& out);
