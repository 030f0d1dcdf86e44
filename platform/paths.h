// Where things live: the user's documents folder and the running program's file.
#pragma once
#include <string>

namespace platform {
// The XDG documents folder ($XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Documents),
// without a trailing slash; empty when there is no home folder.
std::string documents_folder();
// Full path of the running program file (its real path), at most 255 characters.
std::string program_file();
// Creates one folder (not its parents); true when it exists afterwards.
bool make_folder(const std::string& path);
// Makes a folder only its owner may enter (the data directory: tables, logs, documents).
bool make_private_folder(const std::string& path);
bool folder_exists(const std::string& path);
// $XDG_CONFIG_HOME or $HOME/.config, without a trailing slash.
std::string config_home();
// $XDG_RUNTIME_DIR, else a private folder under /tmp.
std::string runtime_dir();
}  // namespace platform
