// Excel through AutoWrap: Workbooks.Add and SaveAs, or Workbooks.Open and its WorkSheets.
#include "office/excel_driver.h"

// Walks a chain of automation calls from the application object to Workbooks to a book, which is
// either saved at once and let go, or opened and kept with its sheets until end().
bool ExcelDriver::create_and_save(const std::string& document_path) {
  std::shared_ptr<AutoObject>& app = application();
  if (!app) return false;
  AutoValue path = AutoValue::String(document_path);
  AutoValue books, book, saved;
  AutoWrap(kAutoPropertyGet, &books, app, "Workbooks");
  int32_t hr = AutoWrap(kAutoMethod, &book, books.object, "Add");
  // Add yields a blank book that is only held in memory; SaveAs writes it to the path and then
  // opens it for the user.
  if (hr == kAutoOk) AutoWrap(kAutoMethod, &saved, book.object, "SaveAs", {path});
  return true;
}

bool ExcelDriver::open_document(const std::string& document_path) {
  std::shared_ptr<AutoObject>& app = application();
  if (!app || document_path.empty()) return false;
  AutoValue path = AutoValue::String(document_path);
  AutoValue books, book, sheets;
  AutoWrap(kAutoPropertyGet, &books, app, "Workbooks");
  AutoWrap(kAutoMethod, &book, books.object, "Open", {path});
  AutoWrap(kAutoPropertyGet, &sheets, book.object, "WorkSheets");
  book_ = book.object;
  sheets_ = sheets.object;
  return true;
}

void ExcelDriver::end() {
  end_automation();
  sheets_.reset();
  book_.reset();
}
