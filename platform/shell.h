// Shell verbs of file types: what runs when a document is opened or printed, the text
// editor and the file manager.
#pragma once
#include <string>

namespace platform {

// One verb of a file type as the registry holds it: under HKEY_CLASSES_ROOT the default
// value of the extension's key names the type; below "<type>\shell\<verb>" the keys
// "command", "ddeexec", "ddeexec\Application" and "ddeexec\Topic".
struct ShellVerb {
  std::string file_type;    // at most 80 characters
  std::string command;      // at most 255
  std::string ddeexec;      // at most 255
  std::string application;  // at most 40
  std::string topic;        // at most 40
  bool built_in = false;    // the command is one of the built-in defaults below
};

// The verb from the registry store; when it names no command, the built-in command of
// the verb: open = xdg-open "%1", print = lp "%1", printto = lp -d "%2" "%1" (verbs
// compare without case). extension includes its dot.
ShellVerb shell_verb(const std::string& extension, const std::string& verb);
// The same, from the registry store only (no built-in defaults).
ShellVerb shell_registered_verb(const std::string& extension, const std::string& verb);
// The built-in command of a verb, empty for verbs that have none.
std::string shell_default_command(const std::string& verb);

// The command texts ("%1" the path) of the text editor and of the file manager.
std::string shell_text_editor_command();
std::string shell_folder_command();

}  // namespace platform
