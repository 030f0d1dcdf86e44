// The installation layout on POSIX: the program's folder from /proc/self/exe, the XDG lists.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/install_layout.h"

#ifndef BM_MODULE_SUBDIR
// Works out the installation's folders from the path of the running executable and reads the XDG
// folder lists from the environment. One folder above the program is the root, and whether the
// module folder exists below it decides between installed and build tree for modules and settings.
// Nothing is cached, so each call asks the system again. Paths are joined by plain appending, so
// program and root folders must keep their trailing slash.
#define BM_MODULE_SUBDIR "lib/brindlemarch"
#endif

namespace platform {
namespace {
bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b/" -> "/a/"; "/a/" -> "/"; "/" stays "/".
std::string parent_folder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  size_t slash = f.rfind('/');
  return slash == std::string::npos ? std::string() : f.substr(0, slash + 1);
}

// "/usr/" gives "usr"; "/" gives an empty name.
std::string last_name(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  size_t slash = f.rfind('/');
  return slash == std::string::npos ? f : f.substr(slash + 1);
}

// The absolute entries of a colon-separated list of folders, without trailing slashes.
std::vector<std::string> folder_list(const char* value, const char* fallback) {
  std::string all = value && *value ? value : fallback;
  std::vector<std::string> out;
  size_t start = 0;
  // For "/a:/b" start goes 0, 3, 6 and the loop ends, as 6 is past the size of 5.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    // Relative entries are not meaningful here and are passed over, as the XDG rules say.
    if (!entry.empty() && entry[0] == '/') out.push_back(entry);
    start = end + 1;
  }
  return out;
}
}  // namespace

std::string program_folder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length has to come from n.
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

static std::string installed_module_folder() {
  std::string program = program_folder();
  if (program.empty()) return {};
  return parent_folder(program) + BM_MODULE_SUBDIR + "/";
}

bool installed_tree() {
  std::string folder = installed_module_folder();
  return !folder.empty() && is_folder(folder);
}

std::string module_folder() { return installed_tree() ? installed_module_folder() : program_folder(); }

std::string settings_folder() {
  if (!installed_tree()) return program_folder();
  std::string root = parent_folder(program_folder());
  // A program in /usr/bin/ has root "/usr/", which becomes "/" and gives /etc/brindlemarch/; one
  // in /opt/x/bin/ gives /opt/x/etc/brindlemarch/.
  if (last_name(root) == "usr") root = parent_folder(root);
  return root + "etc/brindlemarch/";
}

std::vector<std::string> description_folders() {
  std::vector<std::string> out;
  std::string program = program_folder();
  if (!program.empty()) out.push_back(parent_folder(program) + "share/brindlemarch/");
  for (const std::string& dir : folder_list(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share")) {
    std::string folder = dir + "/brindlemarch/";
    bool seen = false;
    // A program in /usr/bin has already put /usr/share/brindlemarch/ first, and the default list
    // would name it again.
    for (const std::string& f : out) seen = seen || f == folder;
    if (!seen) out.push_back(folder);
  }
  return out;
}

std::vector<std::string> config_dirs() { return folder_list(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg"); }

}  // namespace platform
