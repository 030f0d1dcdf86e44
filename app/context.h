// The one process-wide record: environment facts, logical directories, settings, character
// tables, and the state of every subsystem (its registries of open objects).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace core {

// Base of the state a subsystem keeps in the context. Its destructor closes what is still
// open; states are destroyed in the reverse order of their creation.
struct ContextState {
  virtual ~ContextState() = default;
};

struct AppContext {
  static constexpr uint32_t kTag = 0xAAFA;
  static constexpr int kDirectoryCount = 14;

  uint32_t tag = kTag;
  int os_class = 6;
  // The primary display's width, height and colour depth, measured when first asked
  // (measuring loads the window system, which a job without windows never needs).
  struct Screen {
    int width = 0, height = 0, colour_depth = 0;
  };
  const Screen& screen();
  std::string product_name = "Brindlemarch";  // at most 28 characters
  int documents_folder_flag = 1;
  std::array<std::string, kDirectoryCount> directories;  // each ends with "/"
  std::array<std::array<uint8_t, 256>, 8> char_tables{};
  int table_save_wait_ms = 500;
  int table_save_retries = 4;
  int pdf_wait_ms = 2000;
  int pdf_retries = 4;
  std::string program_version = "2.09";

  AppContext();
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // The subsystem state of type T (derived from ContextState), made on first use.
  template <class T>
  T& state() {
    for (auto& s : states_)
      if (s.first == std::type_index(typeid(T))) return static_cast<T&>(*s.second);
    states_.emplace_back(std::type_index(typeid(T)), std::make_unique<T>());
    return static_cast<T&>(*states_.back().second);
  }
  template <class T>
  bool has_state() const {
    for (auto& s : states_)
      if (s.first == std::type_index(typeid(T))) return true;
    return false;
  }

 private:
  Screen screen_;
  bool screen_measured_ = false;
  std::vector<std::pair<std::type_index, std::unique_ptr<ContextState>>> states_;
};

// The context of this process, created on the first call.
AppContext& app();
// Releases the context (at exit) with the platform layer's state of the run (pending timers,
// the box answer script); the next app() makes a fresh one (tests use this).
void app_release();
bool app_exists();

// Program-wide hooks run when a context is released, before its states go (tables are
// saved and closed there). Subsystems register at most one each.
void app_on_release(void (*hook)());

}  // namespace core
