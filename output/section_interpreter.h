// The section interpreter: runs the sections of a form on a print device item by item, with
// the page and label flow around them, conditions, field values, format codes and the
// system variables.
#pragma once
#include <string>
#include <string_view>

#include "output/form_description.h"
#include "output/print_device.h"

namespace output {

// The section slots of a device's paper copy and their roles.
enum class SectionSlot : int {
  kPageHead = 0,    // run first on every new page or label
  kMarginHead = 1,  // 1 and 2: the page head after the top margin
  kMarginHead2 = 2,
  kFoot = 3,  // 3 to 5: the page foot at the end of every label or page
  kFoot2 = 4,
  kFoot3 = 5,
  kFirstBody = 6,  // 6 to 9: bodies, which must fit on the page
  kCallForm = 7,   // a body; the nested section of a call-form item
  kMain = 8,       // a body; the job's "MAIN"
  kLastBody = 9,
};
static_assert(int(SectionSlot::kLastBody) + 1 == kSectionSlots, "every slot of the paper copy has a role");
constexpr SectionSlot kMarginHeadSlots[] = {SectionSlot::kMarginHead, SectionSlot::kMarginHead2};
constexpr SectionSlot kFootSlots[] = {SectionSlot::kFoot, SectionSlot::kFoot2, SectionSlot::kFoot3};
constexpr bool sect_is_slot(int slot) { return slot >= 0 && slot <= int(SectionSlot::kLastBody); }
constexpr bool sect_is_body(int slot) { return slot >= int(SectionSlot::kFirstBody); }

// Runs section slot 0 to 9: kOk, or kBadSlot, kNoForm, kNoSection, kNoItems, kTooFewRows, or
// a nested section's result.
[[nodiscard]] OutputResult sect_run(PrintDevice& d, int slot);
// The page head flow when no page has begun.
void sect_beginpage(PrintDevice& d);
// The page foot and label grid flow when a page has begun; force is 1 for "NEWPAGE".
void sect_endlabel(PrintDevice& d, int force);

// A condition item's text against the form's tables.
bool sect_condition(const PrintDevice& d, std::string_view text);
// Escapes, then field references, replaced; item (may be null) gives the decimals of codes.
std::string sect_substitute(const PrintDevice& d, const FormItem* item, std::string_view text);
// The value reformatted by format codes ("^F" and codes up to "," or the end).
std::string sect_format(const PrintDevice& d, const FormItem* item, std::string_view value, std::string_view codes);
// The value of a data field item ("D", "J", "d"); false when the item has no table or field.
bool sect_field_value(const PrintDevice& d, const FormItem& item, std::string& out);
// A system variable by name; empty for an unknown name.
std::string sect_sysvar(const PrintDevice& d, std::string_view name);
// The ISO 8601 week of a date text ("YYYY-MM-DD", "YYMMDD", ...) as YYWW; empty when the
// date cannot be read or lies outside 1940 to 2099.
std::string sect_isoweek(std::string_view date);

}  // namespace output
