// A private home for tests of the desktop-facing layers: HOME and the XDG folders point
// into a temporary folder for the life of the object (the system's configuration folders
// too, so that an installation on the machine cannot show through).
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace bmtest {
class PrivateXdg {
 public:
  PrivateXdg() {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_[n_++] = v ? std::string(v) : std::string("\x01");
    }
    make_dirs(dir_ / "run");
    chmod((dir_ / "run").c_str(), 0700);
    setenv("HOME", dir_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir_ / "etc/xdg").c_str(), 1);
  }
  ~PrivateXdg() {
    int i = 0;
    for (const char* name : kNames) {
      if (saved_[i] == "\x01")
        unsetenv(name);
      else
        setenv(name, saved_[i].c_str(), 1);
      ++i;
    }
  }
  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME",
                                           "XDG_CONFIG_DIRS"};
  TempDir dir_;
  std::string saved_[5];
  int n_ = 0;
};
}  // namespace bmtest
