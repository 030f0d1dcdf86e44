// The registry store as one text file under the user's configuration folder above the
// installation's system layers, and the desktop's file-type records. Every file is written to
// a temporary name and renamed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/install_layout.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text_ascii.h"

extern char** environ;

namespace platform {
namespace {

struct Entry {
  std::string key;  // root name, a backslash, the key
  std::string name;
  std::string value;
};

std::string root_name(RegRoot root) {
  return root == RegRoot::ClassesRoot ? "HKEY_CLASSES_ROOT" : "HKEY_LOCAL_MACHINE";
}

// Key names may hold slashes (MIME types); surplus backslashes are not part of a name.
std::string full_key(RegRoot root, const std::string& key) {
  std::string k = key;
  while (!k.empty() && k.front() == '\\') k.erase(0, 1);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return root_name(root) + "\\" + k;
}

// One entry per line: key, name and value separated by tabs; backslash, tab, CR and LF
// inside a field are escaped so that any byte string survives.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::vector<Entry> load(const std::string& path) {
  std::vector<Entry> entries;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find('\t');
    if (a == std::string::npos) continue;
    size_t b = line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    entries.push_back(
        {unescape(line.substr(0, a)), unescape(line.substr(a + 1, b - a - 1)), unescape(line.substr(b + 1))});
  }
  return entries;
}

bool make_folders(const std::string& folder) {
  std::string part;
  std::stringstream ss(folder);
  std::string piece;
  while (std::getline(ss, piece, '/')) {
    if (piece.empty()) {
      if (part.empty()) part = "/";
      continue;
    }
    if (!part.empty() && part.back() != '/') part += '/';
    part += piece;
    if (!folder_exists(part) && mkdir(part.c_str(), 0755) != 0 && !folder_exists(part)) return false;
  }
  return true;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// Writes bytes to a temporary file beside path, syncs it and renames it over path.
static bool write_atomically(const std::string& path, const std::string& bytes) {
  std::string folder = folder_of(path);
  if (!make_folders(folder)) return false;
  std::string tmp = path + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += size_t(n);
  }
  if (ok && fchmod(fd, 0600) != 0) ok = false;  // the store may hold a login or password
  if (ok && fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

std::string reg_file_path() { return config_home() + "/brindlemarch/registry"; }

std::vector<std::string> reg_system_paths() {
  std::vector<std::string> paths;
  for (const std::string& dir : config_dirs()) paths.push_back(dir + "/brindlemarch/registry");
  return paths;
}

// The tree a system layer in dir lies in: <R> for <R>/etc/xdg, else the root itself.
static std::string tree_root_of(const std::string& dir) {
  const std::string tail = "/etc/xdg";
  if (dir.size() > tail.size() && dir.compare(dir.size() - tail.size(), tail.size(), tail) == 0)
    return dir.substr(0, dir.size() - tail.size());
  return {};
}

static bool find_in(const std::string& path, const std::string& key, const std::string& name, std::string& value) {
  for (const Entry& e : load(path)) {
    if (ascii_equal_nocase(e.key, key) && ascii_equal_nocase(e.name, name)) {
      value = e.value;
      return true;
    }
  }
  return false;
}

bool reg_get(RegRoot root, const std::string& key, const std::string& name, std::string& value, RegSource* source) {
  std::string k = full_key(root, key);
  if (find_in(reg_file_path(), k, name, value)) {
    if (source) *source = {};
    return true;
  }
  for (const std::string& dir : config_dirs()) {
    if (!find_in(dir + "/brindlemarch/registry", k, name, value)) continue;
    if (source) *source = {true, tree_root_of(dir)};
    return true;
  }
  return false;
}

bool reg_set(RegRoot root, const std::string& key, const std::string& name, const std::string& value) {
  std::string path = reg_file_path();
  if (!make_folders(folder_of(path))) return false;
  // Two writers must not lose each other's values: the read-modify-write holds a lock.
  std::string lock_path = path + ".lock";
  int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  if (flock(lock, LOCK_EX) != 0) {
    ::close(lock);
    return false;
  }
  std::vector<Entry> entries = load(path);
  std::string k = full_key(root, key);
  bool found = false;
  for (Entry& e : entries) {
    if (ascii_equal_nocase(e.key, k) && ascii_equal_nocase(e.name, name)) {
      e.value = value;
      found = true;
      break;
    }
  }
  if (!found) entries.push_back({k, name, value});
  std::string text;
  for (const Entry& e : entries) text += escape(e.key) + "\t" + escape(e.name) + "\t" + escape(e.value) + "\n";
  bool ok = write_atomically(path, text);
  flock(lock, LOCK_UN);
  ::close(lock);
  return ok;
}

std::string data_home() {
  const char* x = std::getenv("XDG_DATA_HOME");
  if (x && *x == '/') return x;
  const char* h = std::getenv("HOME");
  return std::string(h ? h : "") + "/.local/share";
}

// Quoting of the desktop entry format: an argument with a reserved character goes in
// double quotes, inside which ", `, $ and \ take a backslash; a literal % is doubled.
// The whole value is then a string value, whose own escape doubles every backslash.
std::string desktop_exec_line(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) {
    bool reserved = arg.empty() || arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    std::string quoted;
    if (reserved) quoted += '"';
    for (char c : arg) {
      if (reserved && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
      if (c == '%') quoted += '%';
      quoted += c;
    }
    if (reserved) quoted += '"';
    if (!line.empty()) line += ' ';
    for (char c : quoted) {
      if (c == '\\') line += '\\';
      line += c;
    }
  }
  return line;
}

static void run_if_present(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) {
    int status;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&fa);
}

// Puts "mime=desktop" into the [Default Applications] group of mimeapps.list, keeping
// every other line of the file as it was.
static bool set_default_application(const std::string& mime, const std::string& desktop) {
  std::string path = config_home() + "/mimeapps.list";
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  in.close();
  std::string entry = mime + "=" + desktop;
  size_t group = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "[Default Applications]") group = i;
  if (group == lines.size()) {
    lines.push_back("[Default Applications]");
    lines.push_back(entry);
  } else {
    size_t end = group + 1;
    bool replaced = false;
    for (; end < lines.size() && (lines[end].empty() || lines[end][0] != '['); ++end) {
      if (lines[end].rfind(mime + "=", 0) == 0) {
        lines[end] = entry;
        replaced = true;
      }
    }
    if (!replaced) lines.insert(lines.begin() + long(group) + 1, entry);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return write_atomically(path, text);
}

bool xdg_register_file_type(const DesktopFileType& type) {
  std::string data = data_home();
  std::string glob = type.glob;
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      type.mime_type +
      "\">\n"
      "    <comment>" +
      type.comment +
      "</comment>\n"
      "    <glob pattern=\"" +
      glob +
      "\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  std::string base = type.desktop_name.substr(0, type.desktop_name.rfind('.'));
  bool ok = write_atomically(data + "/mime/packages/" + base + ".xml", xml);

  std::vector<std::string> exec = type.exec;
  std::string desktop =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" +
      type.app_name + "\n" + (type.icon.empty() ? std::string() : "Icon=" + type.icon + "\n") +
      "Exec=" + desktop_exec_line(exec) +
      " %f\n"
      "MimeType=" +
      type.mime_type +
      ";\n"
      "NoDisplay=true\n"
      "Terminal=false\n";
  ok = write_atomically(data + "/applications/" + type.desktop_name, desktop) && ok;
  ok = set_default_application(type.mime_type, type.desktop_name) && ok;
  run_if_present({"update-mime-database", data + "/mime"});
  run_if_present({"update-desktop-database", data + "/applications"});
  return ok;
}

}  // namespace platform
