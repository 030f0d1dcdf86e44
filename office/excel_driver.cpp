// Excel through AutoWrap: Workbooks.Add and SaveAs, or Workbooks.Open and its WorkSheets.
#include "office/excel_driver.h"

using namespace core;

namespace office {

bool ExcelDriver::create_and_save(const std::string& document_path) {
  std::shared_ptr<AutoObject>& app = application();
  if (!app) return false;
  AutoValue path = AutoValue::String(document_path);
  AutoValue books, book, saved;
  AutoWrap(AutoKind::kAutoPropertyGet, &books, app, "Workbooks");
  int32_t hr = AutoWrap(AutoKind::kAutoMethod, &book, books.object, "Add");
  if (hr == kAutoOk) AutoWrap(AutoKind::kAutoMethod, &saved, book.object, "SaveAs", {path});
  return true;
}

bool ExcelDriver::open_document(const std::string& document_path) {
  std::shared_ptr<AutoObject>& app = application();
  if (!app || document_path.empty()) return false;
  AutoValue path = AutoValue::String(document_path);
  AutoValue books, book, sheets;
  AutoWrap(AutoKind::kAutoPropertyGet, &books, app, "Workbooks");
  AutoWrap(AutoKind::kAutoMethod, &book, books.object, "Open", {path});
  AutoWrap(AutoKind::kAutoPropertyGet, &sheets, book.object, "WorkSheets");
  book_ = book.object;
  sheets_ = sheets.object;
  return true;
}

void ExcelDriver::end() {
  end_automation();
  sheets_.reset();
  book_.reset();
}

}  // namespace office
