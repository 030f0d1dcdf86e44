// The key/value store that stands for the HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE keys,
// and the desktop's file-type records (MIME type, .desktop entry) written beside it.
#pragma once
#include <string>
#include <vector>

namespace platform {

enum class RegRoot { ClassesRoot, LocalMachine };

// The store: the user's file, $XDG_CONFIG_HOME/brindlemarch/registry, above the system
// layers "brindlemarch/registry" in each folder of $XDG_CONFIG_DIRS (default /etc/xdg), which
// an installation writes for all its users. A value is read from the user's file when it is
// there, else from the first layer that has it; writes go to the user's file only. Key names
// use backslashes ("Brindlemarch.Document\Shell\Open\Command") and compare without regard
// to ASCII case; an empty value name is the key's default value.
std::string reg_file_path();
// The system layers, most important first.
std::vector<std::string> reg_system_paths();

// Where a value was read from. A system layer lies in a tree: the one of /etc/xdg is "/"
// (tree_root empty); a layer <R>/etc/xdg/brindlemarch/registry of a tree unpacked below <R>
// names that tree's files as they will be installed, so tree_root is <R> then.
struct RegSource {
  bool system = false;
  std::string tree_root;  // without a trailing slash
};
// The value, or false when the key or value is missing or no layer can be read.
bool reg_get(RegRoot root, const std::string& key, const std::string& name, std::string& value,
             RegSource* source = nullptr);
// Creates the key when missing and sets the value; the file is replaced atomically.
// False when the store cannot be written.
bool reg_set(RegRoot root, const std::string& key, const std::string& name, const std::string& value);

// A file type for the desktop: the shared MIME database package, a .desktop entry that
// handles the type, and the user's default application for it.
struct DesktopFileType {
  std::string mime_type;     // "application/Brindlemarch"
  std::string glob;          // "*.brindlemarch"
  std::string comment;       // the MIME type's description
  std::string desktop_name;  // "brindlemarch.desktop"
  std::string app_name;      // Name= of the entry
  std::string icon;          // Icon= of the entry (a theme icon name), none when empty
  // The program started for a file and its arguments before the file; the file itself
  // is given as the last argument (%f).
  std::vector<std::string> exec;
};
// $XDG_DATA_HOME or $HOME/.local/share, without a trailing slash.
std::string data_home();
// Writes the records (each file atomically) and refreshes the desktop's caches when
// their tools exist; false when a record could not be written.
bool xdg_register_file_type(const DesktopFileType& type);
// The Exec= value for argv: every argument quoted as the desktop entry format requires.
std::string desktop_exec_line(const std::vector<std::string>& argv);

}  // namespace platform
