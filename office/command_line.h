// BrOffActivity's command line: which office program, new or edit, the document and the
// export folder, and the debug level.
#pragma once
#include <string>
#include <vector>

namespace office {

enum class OfficeKind { None = 0, Word = 1, Excel = 2 };
enum class OfficeMode { New = 0, Edit = 1 };

struct OfficeCommandLine {
  OfficeKind kind = OfficeKind::None;
  OfficeMode mode = OfficeMode::New;
  std::string sourceFolder;       // ends with "/" once set
  std::string fileName;           // name with extension
  std::string destinationFolder;  // ends with "/" once set
  int debugLevel = 0;             // 0 silent, 1 validity messages and final dialog, 2 also steps
};

// Reads the arguments after the program name; unknown ones are ignored without a word.
OfficeCommandLine office_parse_command_line(const std::vector<std::string>& args);

// The paths derived once after parsing.
struct OfficePaths {
  std::string document;     // sourceFolder + fileName
  std::string exported;     // destinationFolder + fileName
  std::string folder_test;  // destinationFolder without its trailing "/"
};
OfficePaths office_paths(const OfficeCommandLine& cl);

}  // namespace office
