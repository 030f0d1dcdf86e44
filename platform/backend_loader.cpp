// Loading the backend modules with dlopen, once each, from a descriptor that was checked.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/install_layout.h"

namespace platform {
namespace {
struct Loaded {
  void* handle = nullptr;
  const void* table = nullptr;
};
std::map<std::string, Loaded>& modules() {
  static auto* m = new std::map<std::string, Loaded>();
  return *m;
}
std::string& build_folder() {
  static auto* f = new std::string();
  return *f;
}
std::function<void(const std::string&)> g_sink;

void report(const std::string& line) {
  if (g_sink) g_sink(line);
  std::fprintf(stderr, "brindlemarch: %s\n", line.c_str());
}

// This user or root owns the entry and nobody else may change it. In a sticky folder others
// may add entries but never rename or remove ours, so such a folder (/tmp) does not count as
// changeable; what lies below it is checked on its own.
bool trusted_entry(const struct stat& st) {
  if (st.st_uid != geteuid() && st.st_uid != 0) return false;
  if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) return true;
  // A group may write only when it is this user's own group (umask 002 installations).
  if ((st.st_mode & S_IWGRP) && st.st_gid != getegid()) return false;
  return !(st.st_mode & S_IWOTH);
}

// Opens folder + file for loading. The folder's real path is walked from the root, each
// folder opened without following a link and checked on its descriptor; then the file is
// opened the same way and checked. The descriptor, or -1 with the reason in why.
int open_checked(const std::string& folder, const std::string& file, std::string& why) {
  char real[PATH_MAX];
  if (!realpath(folder.c_str(), real)) {
    why = folder + file + ": no such file";
    return -1;
  }
  int dir = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (dir < 0 || fstat(dir, &st) != 0 || !trusted_entry(st)) {
    if (dir >= 0) close(dir);
    why = "/ may be changed by others";
    return -1;
  }
  std::string walked;
  std::string path = real;
  size_t start = 1;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    walked += "/" + name;
    int next = openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    dir = next;
    if (dir < 0) {
      why = walked + (errno == ELOOP || errno == ENOTDIR ? " is a link or no folder" : " cannot be opened");
      return -1;
    }
    if (fstat(dir, &st) != 0 || !trusted_entry(st)) {
      close(dir);
      why = walked + " is not owned by this user or may be changed by others";
      return -1;
    }
  }
  std::string module = walked + "/" + file;
  int fd = openat(dir, file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  int open_errno = errno;
  close(dir);
  if (fd < 0) {
    why = module + (open_errno == ELOOP ? " is a link" : open_errno == ENOENT ? ": no such file" : " cannot be opened");
    return -1;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !trusted_entry(st)) {
    close(fd);
    why = module + " is not owned by this user or may be changed by others";
    return -1;
  }
  return fd;
}

Loaded load(const std::string& name, unsigned table_size) {
  const std::string file = "brindlemarch-" + name + ".so";
  std::vector<std::string> folders = {module_folder()};
  if (!build_folder().empty() && build_folder() != folders.front()) folders.push_back(build_folder());
  std::string error;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string why;
    int fd = open_checked(folder, file, why);
    if (fd < 0) {
      // A refusal says more than a module missing from a later folder.
      if (error.empty() || error.find(": no such file") != std::string::npos) error = why;
      continue;
    }
    // The loader reads the checked file through its descriptor; the descriptor stays open,
    // since the loader knows the module by that name for the rest of the process.
    std::string by_fd = "/proc/self/fd/" + std::to_string(fd);
    // RTLD_NOW: a module that lacks a symbol is refused here, not in the middle of a job.
    void* handle = dlopen(by_fd.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = dlerror();
      error = folder + file + ": " + (e ? e : "cannot be loaded");
      close(fd);
      continue;
    }
    std::string entry = "bm_backend_" + name;
    auto* get = reinterpret_cast<const void* (*)()>(dlsym(handle, entry.c_str()));
    const void* table = get ? get() : nullptr;
    if (!table || *static_cast<const unsigned*>(table) != table_size) {
      report("the module " + folder + file + " does not belong to this program");
      dlclose(handle);
      close(fd);
      return {};
    }
    return {handle, table};
  }
  report("cannot load " + file + ": " + error);
  return {};
}
}  // namespace

bool backend_trusted(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && trusted_entry(st);
}

const void* backend_table(const char* name, unsigned table_size) {
  auto [it, fresh] = modules().try_emplace(name);
  if (fresh) it->second = load(name, table_size);
  return it->second.table;
}

bool backend_loaded(const char* name) {
  auto it = modules().find(name);
  return it != modules().end() && it->second.table;
}

void backend_set_log_sink(std::function<void(const std::string&)> sink) { g_sink = std::move(sink); }

void backend_set_build_folder(const std::string& folder) {
  build_folder() = folder;
  if (!folder.empty() && folder.back() != '/') build_folder() += '/';
}

}  // namespace platform
