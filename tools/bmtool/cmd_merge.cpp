// bmtool merge: merges a code template with a vtable as a label job would and writes the
// bytes a printer would receive to standard output.
#include <cstdio>
#include <string>

#include "app/job_state.h"
#include "engine/template.h"
#include "job/vsys.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tools/bmtool/bmtool.h"
#include "tools/bmtool/vtable_text.h"

using namespace core;
using namespace store;
using namespace engine;
using namespace job;

namespace {

int usage() {
  std::fprintf(stderr, "usage: bmtool merge TEMPLATE VTABLE [--lang LL] [--all]\n");
  return 2;
}

}  // namespace

int bmtool_merge(const ToolOptions&, const std::vector<std::string>& args) {
  std::string template_path, vtable_path, language;
  bool all = false;
  // The first two words that do not start with "--" are the template and the vtable. A third such
  // word, an unknown option or a --lang without a value ends in the usage text.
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
  // Fills element with the vtable text and name with the table's name. The same name goes to
  // tb_fromxml and to tpl_merge, which gets no table handle.
  if (!find_vtable(xml, element, name)) {
    std::fprintf(stderr, "bmtool: no vtable element in %s\n", vtable_path.c_str());
    return 1;
  }
  TableHandle table = tb_fromxml(name, element);
  if (!table) {
    std::fprintf(stderr, "bmtool: Could not create xmltable\n");
    return 1;
  }
  if (!vsys_build()) {
    std::fprintf(stderr, "bmtool: Could not create xml-sys-table\n");
    return 1;
  }

  // The same limit is handed to each merge; reserving it once lets out grow to that size without
  // reallocating.
  const size_t capacity = job_run().code_capacity;
  std::string out;
  out.reserve(capacity);
  // Captures out by reference, so a call writes what out holds at that moment. The explicit length
  // lets zero bytes through.
  auto write = [&out]() { std::fwrite(out.data(), 1, out.size(), stdout); };
  // Without --all there is one merge, on the first record, and it runs even if tb_first finds
  // none. With --all an empty table writes nothing.
  if (!all) {
    (void)tb_first(table);
    tpl_merge(name, language, tpl, out, capacity);
    write();
  } else {
    for (TbResult rc = tb_first(table); rc == TbResult::kOk; rc = tb_next(table)) {
      tpl_merge(name, language, tpl, out, capacity);
      write();
    }
  }
  std::fflush(stdout);
  return 0;
}
