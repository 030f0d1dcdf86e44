// Seeding the registry store of a test home with the program's file-type registration.
#include "tests/support/registration_seed.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace bmtest {
namespace {
// The store's line format: key, value name and value separated by tabs, backslashes doubled.
std::string field(const std::string& s) {
  // Only backslashes change: Shell\Open is stored as Shell\\Open.
  std::string out;
  for (char c : s) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}
// The key is joined first and escaped as a whole, so the backslash after HKEY_CLASSES_ROOT is
// doubled too. An empty name leaves two tabs in a row.
std::string line(const std::string& key, const std::string& name, const std::string& value) {
  return field("HKEY_CLASSES_ROOT\\" + key) + "\t" + field(name) + "\t" + field(value) + "\n";
}
}  // namespace

void seed_registration(const std::string& home, const std::string& program) {
  std::string prog = program;
  if (prog.empty()) {
    char buf[PATH_MAX];
    std::string built = program_path("brindlemarch");
    // realpath gives null when the file does not exist; the unresolved path is then stored
    // instead.
    prog = realpath(built.c_str(), buf) ? std::string(buf) : built;
  }
  std::string folder = home + "/.config/brindlemarch";
  std::filesystem::create_directories(folder);
  // The quotes keep a program path with spaces together as one word of the command.
  std::string q = "\"" + prog + "\"";
  std::string text = line(".brindlemarch", "", "Brindlemarch.Document") +
                     line(".brindlemarch", "Content Type", "application/Brindlemarch") +
                     line("Brindlemarch.Document\\Shell\\Open\\Command", "", q + " '-a-file=\"%1\" -wid=\"%2\"'") +
                     line("Brindlemarch.Document\\Shell\\Import\\Command", "",
                          q + " '-a-datafile=\"%1\" -user=\"%2\" -replyfile=\"%3\" -flags=\"%4\" -wid=\"%5\"'");
  // The unnamed stream is closed at the end of this statement, so the store is complete on disk
  // before a program starts. An earlier store is replaced.
  std::ofstream(folder + "/registry", std::ios::binary | std::ios::trunc) << text;
}

// With an error code argument, remove does not throw when it fails, and a store that is already
// gone is no problem.
void clear_registration(const std::string& home) {
  std::error_code ec;
  std::filesystem::remove(home + "/.config/brindlemarch/registry", ec);
}

}  // namespace bmtest
