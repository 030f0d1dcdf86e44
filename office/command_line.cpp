// Parsing of BrOffActivity's arguments: "-" or "/" switches, names compared without case.
#include "office/command_line.h"

#include <algorithm>

#include "platform/text_ascii.h"

namespace office {

namespace {
// Folders of the caller may come in the Windows form; inside the program they use "/" and
// always end with one.
std::string folder_value(std::string value) {
  std::replace(value.begin(), value.end(), '\\', '/');
  if (value.empty() || value.back() != '/') value += '/';
  return value;
}
}  // namespace

OfficeCommandLine office_parse_command_line(const std::vector<std::string>& args) {
  OfficeCommandLine cl;
  for (const std::string& arg : args) {
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    std::string p = arg.substr(1);
    if (platform::ascii_equal_nocase(p, "type=wd")) {
      cl.kind = OfficeKind::Word;
    } else if (platform::ascii_equal_nocase(p, "type=xl")) {
      cl.kind = OfficeKind::Excel;
    } else if (platform::ascii_equal_nocase(p, "mode=edit")) {
      cl.mode = OfficeMode::Edit;
    } else if (platform::ascii_equal_nocase(p, "mode=new")) {
      cl.mode = OfficeMode::New;
    } else if (platform::ascii_equal_nocase(p, "dbg")) {
      if (cl.debugLevel == 0) cl.debugLevel = 1;
    } else if (platform::ascii_equal_nocase(p, "dbg2")) {
      cl.debugLevel = 2;
    } else if (platform::ascii_begins_nocase(p, "src=")) {
      cl.sourceFolder = folder_value(p.substr(4));
    } else if (platform::ascii_begins_nocase(p, "file=")) {
      cl.fileName = p.substr(5);
    } else if (platform::ascii_begins_nocase(p, "dst=")) {
      cl.destinationFolder = folder_value(p.substr(4));
    }
  }
  return cl;
}

OfficePaths office_paths(const OfficeCommandLine& cl) {
  OfficePaths p;
  p.document = cl.sourceFolder + cl.fileName;
  p.exported = cl.destinationFolder + cl.fileName;
  p.folder_test = cl.destinationFolder;
  // The root folder keeps its only slash.
  if (p.folder_test.size() > 1) p.folder_test.pop_back();
  return p;
}

}  // namespace office
