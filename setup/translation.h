// The language of the setup window: Swedish, the language its texts are written in, or the
// English translation for every other locale.
#pragma once
#include <string>

namespace setup {

enum class SetupLanguage { Swedish, English };

// From the locale the environment names for messages: LC_ALL, else LC_MESSAGES, else LANG
// (null or empty counts as not set). Swedish for a Swedish locale and for a locale that
// names no language at all (unset, C, POSIX); English for any other.
SetupLanguage setup_language_from(const char* lc_all, const char* lc_messages, const char* lang);
SetupLanguage setup_language();

// The English translation file: beside the program in "translations/", in the build's
// program folder, or in "../share/brindlemarch/translations/" of the program's folder.
// Empty when none is found (or it is one that others may change).
std::string setup_translation_file();

// Installs the translation the language asks for (nothing for Swedish), once; the texts of
// widgets made afterwards follow it. False when the English file cannot be loaded.
bool setup_install_translation();
// Takes an installed translation away again (tests switch languages).
void setup_remove_translation();

}  // namespace setup
