// The parts of the platform layer that need a large library (Qt Gui and Widgets, CUPS,
// curl, libzip, OpenSSL) are modules loaded when first used: a label job loads none of
// them and starts in a few milliseconds. Each module hands out one table of functions.
#pragma once
#include <functional>
#include <string>

namespace platform {

// The table of a module: "brindlemarch-<name>.so" beside the running program (else in the
// build's program folder), its function bm_backend_<name>(). Loaded once; null when the
// module cannot be loaded or is of another build (the reason goes to stderr and the sink).
const void* backend_table(const char* name, unsigned table_size);
// Code is loaded only from a file, and a folder, that this user or root owns and nobody
// else may change (others may not write, a group only when it is this user's own): the
// build folder named in the program may be gone, and someone else could make it again
// and put a module there.
bool backend_trusted(const std::string& path);

// True when the module is already loaded (nothing is loaded by asking).
bool backend_loaded(const char* name);

// Where load failures are recorded (the program log); set once at start-up.
void backend_set_log_sink(std::function<void(const std::string&)> sink);

// Every table begins with its size, so that a module of another build is refused.
template <class Table>
const Table* backend(const char* name) {
  return static_cast<const Table*>(backend_table(name, sizeof(Table)));
}

}  // namespace platform
