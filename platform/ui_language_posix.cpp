// The language of the program's words from the locale variables of the environment.
#include "platform/ui_language.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {
bool set(const char* v) { return v && *v; }
}  // namespace

bool ui_language_swedish(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* name = set(lc_all) ? lc_all : set(lc_messages) ? lc_messages : set(lang) ? lang : "";
  std::string locale = name;
  std::string language = locale.substr(0, locale.find_first_of("_.@"));
  return language.empty() || language == "C" || language == "POSIX" || language == "sv";
}

bool ui_language_swedish() {
  return ui_language_swedish(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace platform
