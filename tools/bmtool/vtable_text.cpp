// Reading the files of the bmtool commands: whole files, and vtable elements in them.
#include "tools/bmtool/vtable_text.h"

#include <cstring>
#include <fstream>
#include <sstream>

bool read_bytes(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool find_vtable(const std::string& text, std::string& element, std::string& name) {
  size_t start = text.find("<vtable");
  if (start == std::string::npos) return false;
  size_t end = text.find("</vtable>", start);
  if (end == std::string::npos) return false;
  element = text.substr(start, end + std::strlen("</vtable>") - start);
  // The table is named by the start tag's name attribute, else "data".
  name = "data";
  size_t tag_end = element.find('>');
  std::string tag = element.substr(0, tag_end);
  size_t at = tag.find("name=\"");
  if (at != std::string::npos) {
    size_t q = tag.find('"', at + 6);
    if (q != std::string::npos && q > at + 6) name = tag.substr(at + 6, q - at - 6);
  }
  return true;
}
