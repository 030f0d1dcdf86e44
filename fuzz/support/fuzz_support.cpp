// Scratch folder, context and file helpers shared by the harnesses.
#include "support/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/context.h"
#include "app/crash_report.h"
#include "app/logical_dirs.h"
#include "platform/msgbox.h"

using namespace core;

namespace bmfuzz {
namespace {

struct Scratch {
  std::string path;
  Scratch() {
    char pattern[] = "/tmp/bmfuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    path = std::string(made) + "/";
    // Programs started by the code under test must not find a display or the real HOME.
    setenv("HOME", made, 1);
    setenv("XDG_CONFIG_HOME", made, 1);
    setenv("XDG_RUNTIME_DIR", made, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Crash reports and dumps are written to the working folder: keep them out of the tree.
    if (chdir(made) != 0) std::abort();
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

}  // namespace

const std::string& scratch_dir() { return scratch().path; }

void fresh_context(const std::string& folder) {
  const std::string& dir = folder.empty() ? scratch_dir() : folder;
  app_release();
  app();
  // The sanitizers and the fuzzer report crashes themselves, with the stack of the fault.
  crash_report_remove();
  for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, dir);
  platform::msgbox_set_answerer([](const platform::BoxRequest& request) {
    if (request.buttons == platform::BoxButtons::YesNo || request.buttons == platform::BoxButtons::YesNoCancel)
      return platform::BoxAnswer::kBoxNo;
    if (request.buttons == platform::BoxButtons::Ok) return platform::BoxAnswer::kBoxOk;
    return platform::BoxAnswer::kBoxCancel;
  });
}

std::string read_source(const std::string& relative_path) {
  std::ifstream in(std::string(BM_SOURCE_DIR) + "/" + relative_path, std::ios::binary);
  if (!in) std::abort();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string write_scratch(std::string_view name, std::string_view bytes) {
  std::string path = scratch_dir() + std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string write_scratch(std::string_view name, const uint8_t* data, size_t size) {
  return write_scratch(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

void clear_scratch() {
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(scratch_dir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

Split split_at(const uint8_t* data, size_t size, char separator) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t cut = all.find(separator);
  if (cut == std::string_view::npos) return {std::string_view(), all};
  return {all.substr(0, cut), all.substr(cut + 1)};
}

}  // namespace bmfuzz
