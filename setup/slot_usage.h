// Which workstations use a printer or a paper in one of their output slots.
#pragma once
#include <string>
#include <vector>

namespace setup {

// The ids of the workstations of wkst.t whose slot field prefix ("PR" for printers, "PP" for
// papers) 1 to 5 names name, in table order; empty when wkst.t cannot be had.
std::vector<std::string> workstations_using(const char* slot_prefix, const std::string& name);
// The same ids joined by ", " for a message; empty when no workstation uses it.
std::string workstations_using_text(const char* slot_prefix, const std::string& name);

}  // namespace setup
