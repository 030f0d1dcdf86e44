// Format codes in code templates: the format-code engine with the template dialect.
#include "engine/template_format.h"

#include "engine/format_codes.h"

namespace engine {

void tpl_format(std::string_view value, std::string_view codes, std::string& out) {
  format_codes_apply(kTemplateDialect, kTemplateField, value, codes, out);
}

}  // namespace engine
