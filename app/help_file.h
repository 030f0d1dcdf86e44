// The help file the dialogs offer: "TOV.HLP" beside the program.
#pragma once
#include <string>

namespace core {

// The help file in the program's folder ("MFD:") when it is there, else the bare "TOV.HLP".
std::string app_help_file();

}  // namespace core
