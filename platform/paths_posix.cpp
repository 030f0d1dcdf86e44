// Folders on POSIX with the XDG conventions.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/paths.h"

namespace platform {
namespace {
std::string home() {
  const char* h = std::getenv("HOME");
  return h ? std::string(h) : std::string();
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from user-dirs.dirs.
std::string from_user_dirs(const std::string& home_dir) {
  std::ifstream in(config_home() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home_dir + v.substr(5);
    if (v.empty() || v[0] != '/') return {};
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    // A documents folder equal to home itself means "not configured".
    if (v == home_dir) return {};
    return v;
  }
  return {};
}
}  // namespace

std::string config_home() {
  const char* x = std::getenv("XDG_CONFIG_HOME");
  if (x && *x == '/') return x;
  return home() + "/.config";
}

std::string documents_folder() {
  std::string h = home();
  if (h.empty()) return {};
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  std::string d = from_user_dirs(h);
  if (d.empty()) d = h + "/Documents";
  // The configured folder may lie several levels below one that exists.
  for (size_t slash = d.find('/', 1); slash != std::string::npos; slash = d.find('/', slash + 1))
    make_folder(d.substr(0, slash));
  make_folder(d);
  if (!folder_exists(d)) return {};
  return d;
}

std::string program_file() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  std::string s(buf);
  if (s.size() > 255) s.resize(255);
  return s;
}

bool make_folder(const std::string& path) {
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0755) == 0) return true;
  return folder_exists(path);
}

bool make_private_folder(const std::string& path) {
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0700) == 0) return true;
  return folder_exists(path);
}

bool folder_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string runtime_dir() {
  const char* x = std::getenv("XDG_RUNTIME_DIR");
  if (x && *x == '/' && folder_exists(x)) return x;
  // /tmp is shared: the folder is used only when it is a real folder of ours that nobody
  // else may enter; otherwise a private one of this process stands in.
  std::string d = "/tmp/brindlemarch-" + std::to_string(getuid());
  mkdir(d.c_str(), 0700);
  struct stat st;
  if (lstat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
    if ((st.st_mode & 077) == 0 || chmod(d.c_str(), 0700) == 0) return d;
  }
  // Made once for the process and used by every run in it.
  static std::string private_dir;
  if (private_dir.empty()) {
    char tmpl[64];
    std::snprintf(tmpl, sizeof tmpl, "/tmp/brindlemarch-%u-XXXXXX", unsigned(getuid()));
    if (mkdtemp(tmpl)) private_dir = tmpl;
  }
  return private_dir;
}

}  // namespace platform
