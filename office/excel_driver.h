// The Excel driver: add a workbook and save it under a path, or open one.
#pragma once
#include <memory>
#include <string>

#include "office/automation.h"

namespace office {

class ExcelDriver : public OfficeDriverBase {
 public:
  ExcelDriver() : OfficeDriverBase("Excel.Application", "Excel") {}
  ~ExcelDriver() override { end(); }
  bool create_and_save(const std::string& document_path);
  bool open_document(const std::string& document_path);
  // Releases the application, sheet and workbook references; Excel keeps running.
  void end();

  const std::shared_ptr<AutoObject>& workbook() const { return book_; }
  const std::shared_ptr<AutoObject>& sheets() const { return sheets_; }

 private:
  std::shared_ptr<AutoObject> book_, sheets_;
};

}  // namespace office
