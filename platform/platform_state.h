// What the platform layer keeps for one run of the program: pending timers of our own loop,
// the answer script of unattended boxes, the site's certificate authorities. Each part is made
// on first use; platform_reset() drops them all, so that the next run starts as the first did
// (the program's context calls it when it is released). What must outlive a run stays beside
// it, each with its reason: loaded modules and Qt's application, the environment facts that
// chose Qt's platform, the hooks a program or a test installs.
#pragma once
#include <memory>
#include <typeindex>

namespace platform {

// Base of a part; its destructor lets go of what the part holds.
struct PlatformState {
  virtual ~PlatformState() = default;
};

// The part of type T (derived from PlatformState), made on first use.
template <class T>
T& platform_state();

// Destroys every part, newest first; each is made afresh at its next use.
void platform_reset();

PlatformState* platform_state_find(std::type_index type);
PlatformState& platform_state_add(std::type_index type, std::unique_ptr<PlatformState> state);

template <class T>
T& platform_state() {
  if (PlatformState* s = platform_state_find(typeid(T))) return static_cast<T&>(*s);
  return static_cast<T&>(platform_state_add(typeid(T), std::make_unique<T>()));
}

}  // namespace platform
