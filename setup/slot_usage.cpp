// Looking through the workstations' slots, without moving wkst.t off its current record.
#include "setup/slot_usage.h"

#include "app/text.h"
#include "job/config_tables.h"
#include "setup/setup_dialog.h"
#include "setup/table_sync.h"
#include "store/table.h"

using namespace core;
using namespace store;
using namespace job;

namespace setup {

// Matches a printer or paper name against slot fields 1 to 5 of each workstation record and
// gathers the matching ids. The table is first read again where setup_sync allows it, and
// workstations_using_text builds its message from the same list.
std::vector<std::string> workstations_using(const char* slot_prefix, const std::string& name) {
  std::vector<std::string> ids;
  TableHandle wkst = setup_table(kWkstTable);
  // An empty name would otherwise match every workstation with an unused slot.
  if (!wkst || name.empty()) return ids;
  setup_sync(wkst);
  int id_index = tb_fieldindex(wkst, "ID");
  for (int n = 1; n <= tb_used(wkst); ++n) {
    const char* record = tb_record(wkst, n);
    for (int slot = 1; slot <= 5; ++slot) {
      int index = tb_fieldindex(wkst, std::string(slot_prefix) + std::to_string(slot));
      if (index < 0) continue;
      std::string value;
      tb_getfrom(wkst, index, record, value);
      if (txt_trim_right(value) != name) continue;
      std::string id;
      if (id_index >= 0) tb_getfrom(wkst, id_index, record, id);
      ids.push_back(txt_trim_right(id));
      // A workstation naming it in both PR1 and PR3 is listed once.
      break;
    }
  }
  return ids;
}

std::string workstations_using_text(const char* slot_prefix, const std::string& name) {
  std::string text;
  for (const std::string& id : workstations_using(slot_prefix, name)) text += (text.empty() ? "" : ", ") + id;
  return text;
}

}  // namespace setup
