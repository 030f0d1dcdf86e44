// Shell verbs from the registry store, with the desktop's own programs as defaults.
#include "platform/registry.h"
#include "platform/shell.h"

namespace platform {
namespace {
std::string cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Only A to Z change, by adding 32 ('P' 80 becomes 'p' 112); bytes outside ASCII pass through,
// whatever the locale.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// A missing value and an empty one both come back as an empty string, so callers test only for
// empty.
std::string read_default(const std::string& key, size_t n) {
  std::string v;
  if (!reg_get(RegRoot::ClassesRoot, key, "", v)) return {};
  return cut(v, n);
}
}  // namespace

ShellVerb shell_registered_verb(const std::string& extension, const std::string& verb) {
  ShellVerb v;
  v.file_type = read_default(extension, 80);
  if (v.file_type.empty()) return v;
  // The cut covers type, "\shell\" and verb together: the middle part takes 7 of the 79
  // characters, leaving 72 for the other two. Subkey names are added afterwards and are not cut.
  std::string key = cut(v.file_type + "\\shell\\" + verb, 79);
  v.command = read_default(key + "\\command", 255);
  v.ddeexec = read_default(key + "\\ddeexec", 255);
  v.application = read_default(key + "\\ddeexec\\Application", 40);
  v.topic = read_default(key + "\\ddeexec\\Topic", 40);
  return v;
}

std::string shell_default_command(const std::string& verb) {
  std::string v = lower(verb);
  if (v == "open") return "xdg-open \"%1\"";
  if (v == "print") return "lp \"%1\"";
  if (v == "printto") return "lp -d \"%2\" \"%1\"";
  return {};
}

ShellVerb shell_verb(const std::string& extension, const std::string& verb) {
  ShellVerb v = shell_registered_verb(extension, verb);
  // Only the command falls back; DDE texts stay as registered. A verb without a default, such as
  // "edit", leaves the command empty and built_in false.
  if (v.command.empty()) {
    v.command = shell_default_command(verb);
    v.built_in = !v.command.empty();
  }
  return v;
}

std::string shell_text_editor_command() { return "xdg-open \"%1\""; }
std::string shell_folder_command() { return "xdg-open \"%1\""; }

}  // namespace platform
