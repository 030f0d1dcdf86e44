// The platform layer's state of a run: its parts in the order they were made.
#include "platform/platform_state.h"

#include <utility>
#include <vector>

namespace platform {
namespace {
using Parts = std::vector<std::pair<std::type_index, std::unique_ptr<PlatformState>>>;

// Held outside the static destructors: a part used at exit (a box shown by a crash) still
// finds its list.
Parts& parts() {
  static auto* p = new Parts();
  return *p;
}
}  // namespace

PlatformState* platform_state_find(std::type_index type) {
  for (auto& [t, s] : parts())
    if (t == type) return s.get();
  return nullptr;
}

PlatformState& platform_state_add(std::type_index type, std::unique_ptr<PlatformState> state) {
  parts().emplace_back(type, std::move(state));
  return *parts().back().second;
}

void platform_reset() {
  // Taken out first: a part that goes may ask for another, which is then made afresh.
  Parts going = std::move(parts());
  parts().clear();
  while (!going.empty()) going.pop_back();
}

}  // namespace platform
