// bmtool merge: merges a code template with a vtable as a label job would and writes the
// bytes a printer would receive to standard output.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/job_state.h"
#include "engine/template.h"
#include "job/vsys.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tools/bmtool/bmtool.h"

namespace {

bool read_bytes(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The first vtable element of a file (which may also be a whole job document).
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

int usage() {
  std::fprintf(stderr, "usage: bmtool merge TEMPLATE VTABLE [--lang LL] [--all]\n");
  return 2;
}

}  // namespace

int bmtool_merge(const ToolOptions&, const std::vector<std::string>& args) {
  std::string template_path, vtable_path, language;
  bool all = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lang" && i + 1 < args.size())
      language = args[++i];
    else if (args[i] == "--all")
      all = true;
    else if (args[i].rfind("--", 0) == 0)
      return usage();
    else if (template_path.empty())
      template_path = args[i];
    else if (vtable_path.empty())
      vtable_path = args[i];
    else
      return usage();
  }
  if (template_path.empty() || vtable_path.empty()) return usage();

  std::string tpl, xml, element, name;
  if (!read_bytes(template_path, tpl)) {
    std::fprintf(stderr, "bmtool: cannot read %s\n", template_path.c_str());
    return 1;
  }
  if (!read_bytes(vtable_path, xml)) {
    std::fprintf(stderr, "bmtool: cannot read %s\n", vtable_path.c_str());
    return 1;
  }
  if (!find_vtable(xml, element, name)) {
    std::fprintf(stderr, "bmtool: no vtable element in %s\n", vtable_path.c_str());
    return 1;
  }
  Table* table = tb_fromxml(name, element);
  if (!table) {
    std::fprintf(stderr, "bmtool: Could not create xmltable\n");
    return 1;
  }
  if (!vsys_build()) {
    std::fprintf(stderr, "bmtool: Could not create xml-sys-table\n");
    return 1;
  }

  const size_t capacity = job_run().code_capacity;
  std::string out;
  out.reserve(capacity);
  auto write = [&out]() { std::fwrite(out.data(), 1, out.size(), stdout); };
  if (!all) {
    tb_first(table);
    tpl_merge(name, language, tpl, out, capacity);
    write();
  } else {
    for (int rc = tb_first(table); rc == 0; rc = tb_next(table)) {
      tpl_merge(name, language, tpl, out, capacity);
      write();
    }
  }
  std::fflush(stdout);
  return 0;
}
