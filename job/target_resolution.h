// Resolving a job's user, printer language, output type and target to one printer and paper
// through the user's workstation, and opening the devices for code and form output.
#pragma once
#include <string>
#include <string_view>

namespace job {

// The printer and paper chosen for one output.
struct OutputTarget {
  std::string printer;  // a NAME of "printer.t" (for printing, possibly one missing there)
  std::string paper;    // a NAME of "paper.t"
  int medium = 0;       // 1 to 5
};

// Results of the resolution.
enum class ResolveResult { kResolveOk = 0, kResolveNoUser = 1, kResolveNoWorkstation = 2, kResolveNoMedium = 3 };

// Positions "users.t" on the record whose ID equals id.
bool find_user(std::string_view id);
// 0 with the target filled, or 1 no user, 2 no workstation, 3 no matching medium. An empty
// language or "win" is printing mode; any other language is label mode.
ResolveResult resolve_target(std::string_view user, std::string_view language, std::string_view output_type,
                             std::string_view target, std::string_view layout, OutputTarget& out);
// The user's WORKST after the default-user fallback, or empty.
std::string user_workstation(std::string_view user);

// Device handles, or 0. The code device takes the label origin into "vsys".
int open_code_device(std::string_view user, std::string_view language, std::string_view output_type,
                     std::string_view target, std::string_view labeltype);
int open_code_device_for_printer(std::string_view printer);
int open_form_device(std::string_view user, std::string_view form_name, std::string_view output_type,
                     std::string_view target, std::string_view labeltype, std::string_view form_text);
// Closes and destroys the device; false when the port lost bytes (also at the close).
bool close_device(int handle);

// Sets LHX and LHY of "vsys" from the paper's margins when the printer is a ZPL or EPL one.
void set_label_origin(std::string_view printer, std::string_view paper, std::string_view labeltype);

}  // namespace job
