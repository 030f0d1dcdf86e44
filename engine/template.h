// The template language: merges tables into printer code (bracket commands, field
// references, record sections, conditions, language texts); everything else is copied.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

constexpr size_t kTplTemplateMax = 64000;

// Empties output, runs the template against the job's data table and the job language, and
// leaves the merged bytes in output, cut at capacity. Never fails: problems show in the output.
void tpl_merge(std::string_view table_name, std::string_view language, std::string_view template_text,
               std::string& output, size_t capacity);

}  // namespace engine
