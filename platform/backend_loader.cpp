// Loading the backend modules with dlopen, once each.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/paths.h"

#ifndef BM_BACKEND_DIR
#define BM_BACKEND_DIR ""
#endif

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
std::function<void(const std::string&)> g_sink;

std::string folder_of(const std::string& file) {
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

void report(const std::string& line) {
  if (g_sink) g_sink(line);
  std::fprintf(stderr, "brindlemarch: %s\n", line.c_str());
}

Loaded load(const std::string& name, unsigned table_size) {
  const std::string file = "brindlemarch-" + name + ".so";
  std::string error;
  std::string folders[] = {folder_of(program_file()), std::string(BM_BACKEND_DIR) + "/"};
  for (const std::string& folder : folders) {
    if (folder.size() <= 1) continue;
    std::string path = folder + file;
    if (access(path.c_str(), F_OK) != 0) {
      if (error.empty()) error = path + ": no such file";
      continue;
    }
    if (!backend_trusted(path) || !backend_trusted(folder)) {
      error = path + " is not owned by this user or may be changed by others";
      continue;
    }
    // RTLD_NOW: a module that lacks a symbol is refused here, not in the middle of a job.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = dlerror();
      error = e ? e : path;
      continue;
    }
    std::string entry = "bm_backend_" + name;
    auto* get = reinterpret_cast<const void* (*)()>(dlsym(handle, entry.c_str()));
    const void* table = get ? get() : nullptr;
    if (!table || *static_cast<const unsigned*>(table) != table_size) {
      report("the module " + path + " does not belong to this program");
      dlclose(handle);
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
  if (stat(path.c_str(), &st) != 0) return false;
  bool owner = st.st_uid == geteuid() || st.st_uid == 0;
  // A group may write only when it is this user's own group (umask 002 installations).
  bool group = !(st.st_mode & S_IWGRP) || st.st_gid == getegid();
  return owner && group && !(st.st_mode & S_IWOTH);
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

}  // namespace platform
