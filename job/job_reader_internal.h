// Pieces of the job reader shared by its files: reading the job file, the content readers,
// the outputs. Not for other subsystems.
#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "job/job_reader.h"

namespace job {

// The most characters a job parameter keeps of its attribute: the same in every element.
inline constexpr std::pair<std::string_view, size_t> kParameterBounds[] = {
    {"name", 255},     {"user", 50},        {"printer", 20},    {"language", 21}, {"formtype", 21},
    {"labeltype", 21}, {"progver", 20},     {"location", 21},   {"target", 21},   {"layout", 21},
    {"command", 255},  {"compression", 20}, {"returnuri", 255},
};

// The bound of a parameter's attribute, found when compiled: a name the table lacks does not
// compile.
consteval size_t jr_parameter_bound(std::string_view attribute) {
  for (const auto& [name, bound] : kParameterBounds)
    if (name == attribute) return bound;
  throw "not an attribute of a job parameter";
}

// An attribute of a job parameter, with its bound.
struct ParameterAttribute {
  std::string_view name;
  size_t bound;
  consteval ParameterAttribute(const char* attribute) : name(attribute), bound(jr_parameter_bound(attribute)) {}
};

// The attribute's value (fallback when it is absent), cut to its parameter's bound.
std::string jr_parameter(const AttributeTable& attributes, ParameterAttribute attribute,
                         std::string_view fallback = {});

// Ends the reading with a result code: the job file is closed.
void jr_end(JobDocument& doc, core::JobResult code);
// Appends up to count bytes of the job file to the scan buffer; the bytes appended.
size_t jr_read_chunk(JobDocument& doc, size_t count);
bool jr_file_at_end(const JobDocument& doc);
// Closes the open table of that name (description path name + ".t"); a handle of it that the
// document keeps as its data table then finds nothing.
void jr_close_table(std::string_view name);
// Makes buf able to hold needed bytes, growing capacity in steps; false when it cannot grow.
bool jr_reserve(std::string& buf, size_t& capacity, size_t needed, size_t step);
// For tests: the most bytes a work buffer may grow to (0: no limit), for the context's run.
void jr_set_buffer_limit(size_t bytes);

// The bounds of a job (installation settings). A count of copies above its bound refuses the
// element (log line, 1005): false then. Labels are records times copies; taking more than the
// job may still send refuses them the same way.
bool jr_copies_allowed(long copies);
bool jr_take_labels(JobDocument& doc, long long labels);
// A name for a local template or form: the resolved path, or empty (log line) when it lies
// outside the data directory's folders.
std::string jr_local_file(std::string_view name);

// Content readers; each leaves the text that follows in the scan buffer. false when the
// reading has ended (or, for tables, when the content could not be read).
bool jr_read_text_content(JobDocument& doc);
bool jr_read_counted_content(JobDocument& doc, long length);
bool jr_read_table_content(JobDocument& doc);
bool jr_read_form_content(JobDocument& doc);
bool jr_read_local_template(JobDocument& doc, std::string_view path);
void jr_read_local_form(JobDocument& doc, std::string_view path);

// Outputs at end tags.
void jr_code_output(JobDocument& doc);
void jr_code_template_output(JobDocument& doc);
void jr_form_output(JobDocument& doc);
void jr_table_export_and_close();
void jr_store_payload(JobDocument& doc, std::string_view prefix, std::string_view extension, bool unique, bool write);
void jr_pdf_output(JobDocument& doc);
void jr_shell_output(JobDocument& doc);
void jr_office_export(JobDocument& doc);
void jr_save_stored(JobDocument& doc);

// The template engine's merge of ContentBuffer with the data table at its current record
// into CodeBuffer; 0 on success.
int jr_merge_template(JobDocument& doc, std::string_view language);

}  // namespace job
