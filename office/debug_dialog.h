// The debug dialog: the command line as given and the values read from it.
#pragma once
#include <string>

namespace office {

// Shows the dialog minimised and waits until it is closed; without a display its texts
// go to the standard error instead.
void office_debug_dialog(const std::string& arguments, const std::string& values);

}  // namespace office
