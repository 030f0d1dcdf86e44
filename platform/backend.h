// The parts of the platform layer that need a large library (Qt Gui and Widgets, CUPS,
// curl, libzip, OpenSSL) are modules loaded when first used: a label job loads none of
// them and starts in a few milliseconds. Each module hands out one table of functions.
#pragma once
#include <functional>
#include <string>

namespace platform {

// The table of a module: "brindlemarch-<name>.so" in the installation's module folder (beside
// the program in the build tree, <root>/lib/<multiarch>/brindlemarch/ in an installed tree),
// its function bm_backend_<name>(). Loaded once; null when the module cannot be loaded, may
// be changed by others, or is of another build (the reason goes to stderr and the sink).
const void* backend_table(const char* name, unsigned table_size);

// Code is loaded only from a file, and folders up to the root, that this user or root owns
// and nobody else may change: others may not write (a group only when it is this user's
// own), except in a folder with the sticky bit, where nobody may replace another's entry.
// The module is opened without following a link, checked on the open descriptor, and loaded
// from that descriptor, so that nothing can be swapped in between.
bool backend_trusted(const std::string& path);

// True when the module is already loaded (nothing is loaded by asking).
bool backend_loaded(const char* name);

// Where load failures are recorded (the program log); set once at start-up.
void backend_set_log_sink(std::function<void(const std::string&)> sink);

// Test programs live elsewhere in the build: they name the build's module folder here, which
// is searched after the installation's own. The programs themselves never call this.
void backend_set_build_folder(const std::string& folder);

// Every table begins with its size, so that a module of another build is refused.
template <class Table>
const Table* backend(const char* name) {
  return static_cast<const Table*>(backend_table(name, sizeof(Table)));
}

}  // namespace platform
