// BrOffActivity's one pass: checks, the office driver, the watch of the document with a
// copy to the export folder after each save, and the debug dialog.
#pragma once
#include <string>
#include <vector>

#include "office/office_watch.h"

namespace office {

// The whole run for the arguments after the program name; the program's exit status.
int office_run(const std::vector<std::string>& args);

}  // namespace office
