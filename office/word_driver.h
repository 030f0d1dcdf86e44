// The Word driver: create a document and save it under a path, or open one.
#pragma once
#include <string>

#include "office/automation.h"

namespace office {

constexpr int kWordFileNewDialog = 79;

class WordDriver : public OfficeDriverBase {
 public:
  WordDriver() : OfficeDriverBase("Word.Application", "Word") {}
  ~WordDriver() override { end(); }
  bool create_and_save(const std::string& document_path);
  bool open_document(const std::string& document_path);
  // Releases the application; Word keeps running with its documents.
  void end();
};

}  // namespace office
