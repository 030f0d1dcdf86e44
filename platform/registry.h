// The key/value store that stands for the HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE keys,
// and the desktop's file-type records (MIME type, .desktop entry) written beside it.
#pragma once
#include <string>
#include <vector>

namespace platform {

enum class RegRoot { ClassesRoot, LocalMachine };

// The store: one file, $XDG_CONFIG_HOME/brindlemarch/registry. Key names use backslashes
// ("Brindlemarch.Document\Shell\Open\Command") and compare without regard to ASCII case;
// an empty value name is the key's default value.
std::string reg_file_path();
// The value, or false when the key or value is missing or the store cannot be read.
bool reg_get(RegRoot root, const std::string& key, const std::string& name, std::string& value);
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
