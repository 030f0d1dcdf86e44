// The language of the program's own words on screen: Swedish, the language they are written
// in, or English for every other locale. The setup window's texts and the buttons of boxes
// follow it alike.
#pragma once

namespace platform {

// From the locale the environment names for messages: LC_ALL, else LC_MESSAGES, else LANG
// (null or empty counts as not set). Swedish for a Swedish locale and for a locale that
// names no language at all (unset, C, POSIX).
bool ui_language_swedish(const char* lc_all, const char* lc_messages, const char* lang);
// The same for this process's environment.
bool ui_language_swedish();

}  // namespace platform
