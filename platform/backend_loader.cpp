// Loading the backend modules with dlopen, once each, from a descriptor that was checked,
// and finding the entry of a module of this build.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/install_layout.h"

#ifndef BM_BUILD_ID
#error "BM_BUILD_ID names the build the program and its modules come from"
#endif

namespace platform {
namespace {
struct Loaded {
  void* handle = nullptr;
  void* entry = nullptr;
};

// The loader's state belongs to the process, not to a run: a loaded module stays mapped until
// the process ends (its code may still be on a stack or in a Qt object), and the sink, the
// build folder and the stand-ins are set by the program or a test for the whole process.
// Held outside the static destructors, so that a module used at exit still finds it.
struct Loader {
  std::map<std::string, Loaded> modules;
  std::map<std::string, void*> stand_ins;
  std::string build_folder;
  std::function<void(const std::string&)> sink;
};
Loader& loader() {
  static auto* l = new Loader();
  return *l;
}

void report(const std::string& line) {
  if (loader().sink) loader().sink(line);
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

// The entry of a module of this build; null when the module names no build, another build, or
// lacks the entry.
void* entry_of_this_build(void* handle, const char* entry) {
  const auto* id = static_cast<const char*>(dlsym(handle, "bm_build_id"));
  if (!id || std::strcmp(id, BM_BUILD_ID) != 0) return nullptr;
  return dlsym(handle, entry);
}

Loaded load(const std::string& name, const char* entry) {
  const std::string file = "brindlemarch-" + name + ".so";
  const std::string& build_folder = loader().build_folder;
  std::vector<std::string> folders = {module_folder()};
  if (!build_folder.empty() && build_folder != folders.front()) folders.push_back(build_folder);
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
    void* found = entry_of_this_build(handle, entry);
    if (!found) {
      report("the module " + folder + file + " does not belong to this program");
      dlclose(handle);
      close(fd);
      return {};
    }
    return {handle, found};
  }
  report("cannot load " + file + ": " + error);
  return {};
}
}  // namespace

bool backend_trusted(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && trusted_entry(st);
}

void* backend_entry(const char* module, const char* entry) {
  auto [it, fresh] = loader().modules.try_emplace(module);
  if (fresh) it->second = load(module, entry);
  return it->second.entry;
}

const char* backend_build_id() { return BM_BUILD_ID; }

bool backend_loaded(const char* module) {
  auto it = loader().modules.find(module);
  return it != loader().modules.end() && it->second.entry;
}

void backend_set_log_sink(std::function<void(const std::string&)> sink) { loader().sink = std::move(sink); }

void backend_set_build_folder(const std::string& folder) {
  std::string& f = loader().build_folder;
  f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
}

void backend_stand_in(const char* module, void* object) {
  if (object)
    loader().stand_ins[module] = object;
  else
    loader().stand_ins.erase(module);
}

void* backend_stand_in_for(const char* module) {
  const auto& stand_ins = loader().stand_ins;
  if (stand_ins.empty()) return nullptr;  // the way of every program
  auto it = stand_ins.find(module);
  return it == stand_ins.end() ? nullptr : it->second;
}

}  // namespace platform
