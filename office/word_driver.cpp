// Word through AutoWrap: the File New dialog, a blank document when it is not accepted,
// SaveAs under the document path; or Documents.Open.
#include "office/word_driver.h"

bool WordDriver::create_and_save(const std::string& document_path) {
  std::shared_ptr<AutoObject>& app = application();
  if (!app) return false;
  AutoValue dialogs, dialog, shown;
  AutoWrap(kAutoPropertyGet, &dialogs, app, "Dialogs");
  AutoWrap(kAutoMethod, &dialog, dialogs.object, "Item", {AutoValue::I4(kWordFileNewDialog)});
  AutoWrap(kAutoMethod, &shown, dialog.object, "Show");
  // Accepted is a 16-bit -1, whichever way its bits are read.
  bool accepted = shown.type == kAutoI2 && (shown.i2 == -1 || uint16_t(shown.i2) == 0xFFFF);
  if (!accepted) {
    AutoValue documents, added;
    AutoWrap(kAutoPropertyGet, &documents, app, "Documents");
    AutoWrap(kAutoMethod, &added, documents.object, "Add");
  }
  AutoValue path = AutoValue::String(document_path);
  AutoValue active, saved;
  AutoWrap(kAutoPropertyGet, &active, app, "ActiveDocument");
  AutoWrap(kAutoMethod, &saved, active.object, "SaveAs", {path});
  return true;
}

bool WordDriver::open_document(const std::string& document_path) {
  std::shared_ptr<AutoObject>& app = application();
  if (!app) return false;
  AutoValue path = AutoValue::String(document_path);
  AutoValue documents, opened;
  AutoWrap(kAutoPropertyGet, &documents, app, "Documents");
  AutoWrap(kAutoMethod, &opened, documents.object, "Open", {path});
  return true;
}

void WordDriver::end() { end_automation(); }
