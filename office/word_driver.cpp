// Word through AutoWrap: the File New dialog, a blank document when it is not accepted,
// SaveAs under the document path; or Documents.Open.
#include "office/word_driver.h"

using namespace core;

namespace office {

bool WordDriver::create_and_save(const std::string& document_path) {
  std::shared_ptr<AutoObject>& app = application();
  if (!app) return false;
  AutoValue dialogs, dialog, shown;
  AutoWrap(AutoKind::kAutoPropertyGet, &dialogs, app, "Dialogs");
  AutoWrap(AutoKind::kAutoMethod, &dialog, dialogs.object, "Item", {AutoValue::I4(kWordFileNewDialog)});
  AutoWrap(AutoKind::kAutoMethod, &shown, dialog.object, "Show");
  // Accepted is a 16-bit -1, whichever way its bits are read.
  bool accepted = shown.type == AutoType::kAutoI2 && (shown.i2 == -1 || uint16_t(shown.i2) == 0xFFFF);
  if (!accepted) {
    AutoValue documents, added;
    AutoWrap(AutoKind::kAutoPropertyGet, &documents, app, "Documents");
    AutoWrap(AutoKind::kAutoMethod, &added, documents.object, "Add");
  }
  AutoValue path = AutoValue::String(document_path);
  AutoValue active, saved;
  AutoWrap(AutoKind::kAutoPropertyGet, &active, app, "ActiveDocument");
  AutoWrap(AutoKind::kAutoMethod, &saved, active.object, "SaveAs", {path});
  return true;
}

bool WordDriver::open_document(const std::string& document_path) {
  std::shared_ptr<AutoObject>& app = application();
  if (!app) return false;
  AutoValue path = AutoValue::String(document_path);
  AutoValue documents, opened;
  AutoWrap(AutoKind::kAutoPropertyGet, &documents, app, "Documents");
  AutoWrap(AutoKind::kAutoMethod, &opened, documents.object, "Open", {path});
  return true;
}

void WordDriver::end() { end_automation(); }

}  // namespace office
