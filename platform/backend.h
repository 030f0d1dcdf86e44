// The parts of the platform layer that need a large library (Qt Gui and Widgets, CUPS,
// curl, libzip, OpenSSL) are modules loaded when first used: a label job loads none of
// them and starts in a few milliseconds. Each module hands out one object of an abstract
// interface (platform/*_backend.h), which names its module and its entry function:
//
//   struct Spooler {
//     static constexpr const char* kModule = "cups";
//     static constexpr const char* kEntry = "bm_spooler";
//     virtual int raw_start(...) = 0;
//   };
//   extern "C" platform::Spooler* bm_spooler();  // in the module
#pragma once
#include <functional>
#include <string>

namespace platform {

// The entry function of module "brindlemarch-<module>.so" in the installation's module folder
// (beside the program in the build tree, <root>/lib/<multiarch>/brindlemarch/ in an installed
// tree): the module is loaded once and its bm_build_id compared with this program's. Null
// when the module cannot be loaded, may be changed by others, is of another build or lacks
// the entry (the reason goes to stderr and the sink).
void* backend_entry(const char* module, const char* entry);

// The build this program comes from. Modules carry the same text as bm_build_id: the
// program and its modules come from one build, or the module is refused.
const char* backend_build_id();

// Code is loaded only from a file, and folders up to the root, that this user or root owns
// and nobody else may change: others may not write (a group only when it is this user's
// own), except in a folder with the sticky bit, where nobody may replace another's entry.
// The module is opened without following a link, checked on the open descriptor, and loaded
// from that descriptor, so that nothing can be swapped in between.
bool backend_trusted(const std::string& path);

// True when the module is already loaded (nothing is loaded by asking).
bool backend_loaded(const char* module);

// Where load failures are recorded (the program log); set once at start-up.
void backend_set_log_sink(std::function<void(const std::string&)> sink);

// Test programs live elsewhere in the build: they name the build's module folder here, which
// is searched after the installation's own. The programs themselves never call this.
void backend_set_build_folder(const std::string& folder);

// Tests stand in for a module with an object of their own that implements its interface;
// null gives the module back. Nothing is loaded for the module while a stand-in is there.
void backend_stand_in(const char* module, void* object);
void* backend_stand_in_for(const char* module);

// The module's object through its interface; loaded at the first call, null when it cannot be.
template <class Interface>
Interface* backend() {
  if (void* stand_in = backend_stand_in_for(Interface::kModule)) return static_cast<Interface*>(stand_in);
  static Interface* const loaded = [] {
    // Called through the type the module defines it with.
    auto* entry = reinterpret_cast<Interface* (*)()>(backend_entry(Interface::kModule, Interface::kEntry));
    return entry ? entry() : nullptr;
  }();
  return loaded;
}

// A test's object in place of a module for the life of the guard.
template <class Interface>
class BackendStandIn {
 public:
  explicit BackendStandIn(Interface* object) { backend_stand_in(Interface::kModule, object); }
  ~BackendStandIn() { backend_stand_in(Interface::kModule, nullptr); }
  BackendStandIn(const BackendStandIn&) = delete;
  BackendStandIn& operator=(const BackendStandIn&) = delete;
};

}  // namespace platform
