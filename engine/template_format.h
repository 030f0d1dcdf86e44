// Format codes of field references in code templates ("N8.2", "B10.48", "U'##-##'", "X2", "&", ...).
#pragma once
#include <string>
#include <string_view>

namespace engine {

// Applies the codes (an optional leading "^F" is skipped) to value by the template dialect;
// the result goes to out.
void tpl_format(std::string_view value, std::string_view codes, std::string& out);

}  // namespace engine
