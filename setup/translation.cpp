// Choosing and loading the translation of the setup window's texts.
#include "setup/translation.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>

#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/ui_language.h"
#include "store/vfh.h"

using namespace store;

namespace setup {

namespace {
// Picks the setup window's language from the locale environment and, for anything but Swedish,
// loads one .qm file and hands it to Qt. Installing goes through language choice, file search and
// load in that order. g_translator owns the installed translator and so also marks that one is in
// place; removal takes it out of Qt before destroying it.
constexpr const char* kEnglishFile = "brindlemarch_en.qm";
// Installed in the QApplication, which holds it until it is removed: it lives with Qt's.
std::unique_ptr<QTranslator> g_translator;

// Keeps the trailing slash, so a name can be appended directly: "/opt/x/setup" gives "/opt/x/".
std::string folder_of(const std::string& file) {
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

SetupLanguage setup_language_from(const char* lc_all, const char* lc_messages, const char* lang) {
  return platform::ui_language_swedish(lc_all, lc_messages, lang) ? SetupLanguage::Swedish : SetupLanguage::English;
}

SetupLanguage setup_language() {
  return platform::ui_language_swedish() ? SetupLanguage::Swedish : SetupLanguage::English;
}

std::string setup_translation_file() {
  std::string program = folder_of(platform::program_file());
  const std::string folders[] = {program + "translations/", program + "../share/brindlemarch/translations/"};
  for (const std::string& folder : folders) {
    if (folder.size() <= 1) continue;
    std::string path = folder + kEnglishFile;
    // Texts an administrator acts on come only from a file nobody else may change.
    if (vfh_exists(path) == 0 && platform::backend_trusted(path) && platform::backend_trusted(folder)) return path;
  }
  return {};
}

bool setup_install_translation() {
  if (setup_language() == SetupLanguage::Swedish || g_translator) return true;
  std::string path = setup_translation_file();
  auto translator = std::make_unique<QTranslator>();
  if (path.empty() || !translator->load(QString::fromStdString(path))) return false;
  QCoreApplication::installTranslator(translator.get());
  // Qt does not take ownership of the translator, so it has to live here until it is removed.
  g_translator = std::move(translator);
  return true;
}

void setup_remove_translation() {
  if (!g_translator) return;
  QCoreApplication::removeTranslator(g_translator.get());
  g_translator.reset();
}

}  // namespace setup
