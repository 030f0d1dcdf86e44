// Where the parts of an installation lie, found from the running program's own location, so
// that an installed tree can sit under any prefix and nothing names the folder it was built in.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The folder of the running program file (its real path), ending with "/"; empty when the
// system does not tell.
std::string program_folder();

// An installed tree holds the program in <root>/bin and the modules in
// <root>/lib/<multiarch>/brindlemarch/; the build tree holds the modules beside the program.
// True when that module folder exists.
bool installed_tree();
// The one folder modules are loaded from, ending with "/".
std::string module_folder();
// The folder of the installation settings ("brindlemarch.conf"), ending with "/": beside the
// program in the build tree; in an installed tree <root>/etc/brindlemarch/, where a root
// named "usr" keeps them in the "etc" beside it (/usr/bin goes with /etc).
std::string settings_folder();
// The folders that may hold the installed description files of the configuration tables,
// each ending with "/", the installation's own first: <root>/share/brindlemarch/, then
// "brindlemarch/" in every folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::string> description_folders();
// The absolute folders of $XDG_CONFIG_DIRS in order, or /etc/xdg when there are none; without
// trailing slashes.
std::vector<std::string> config_dirs();

}  // namespace platform
