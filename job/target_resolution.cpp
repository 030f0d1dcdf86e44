// Resolving a job to a printer and paper through the user's workstation; code and form devices.
#include "job/target_resolution.h"

#include "app/log.h"
#include "app/text.h"
#include "job/config_tables.h"
#include "output/print_device.h"
#include "store/table.h"

using namespace core;
using namespace store;
using namespace output;

namespace job {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  txt_lower(out);
  return out;
}
std::string upper(std::string_view s) {
  std::string out(s);
  txt_upper(out);
  return out;
}

// Finds the user, falling back to the default user (empty ID) for a named one.
bool find_user_or_default(std::string_view id, bool log) {
  if (find_user(id)) return true;
  if (!id.empty()) {
    if (log) log_message("Trying default user. Can't find user: " + std::string(id));
    // The users table now stands on the default user's record, so the WORKST a caller reads next
    // is the default user's. An empty id skips this second search, as it would repeat the first.
    if (find_user("")) return true;
  }
  return false;
}

// Whether a printer of "printer.t" with this TYPE serves the label language.
bool type_fits(long type, std::string_view language) {
  std::string lang = lower(language);
  if (type == 1) return lang == "zpl";
  if (type == 2) return lang == "epl";
  return false;
}

int create_and_open(std::string_view paper, std::string_view printer, uint32_t flags, std::string_view source,
                    std::string_view document, std::string_view form_text, bool message_area_margins,
                    std::string_view labeltype, bool label_origin) {
  int h = vprn_create(nullptr, paper, printer, "", "", flags, source, document);
  if (h == 0) return 0;
  if (!form_text.empty()) vprn_setformtext(h, form_text);
  if (message_area_margins) {
    TableHandle pa = tb_find(kPaperTable);
    vprn_setmargins(h, int(field_number(pa, "TMARG") + field_number(pa, "OFFSET")), int(field_number(pa, "LMARG")),
                    int(field_number(pa, "RMARG")), int(field_number(pa, "BMARG")));
  }
  if (label_origin) set_label_origin(printer, paper, labeltype);
  if (vprn_open(h) != 0) {
    vprn_destroy(h);
    return 0;
  }
  return h;
}

// Both must be in their tables; the lookups leave the tables on those records.
bool printer_and_paper_exist(std::string_view printer, std::string_view paper) {
  return table_find_record(tb_find(kPrinterTable), "NAME", printer) > 0 &&
         table_find_record(tb_find(kPaperTable), "NAME", paper) > 0;
}

}  // namespace

bool find_user(std::string_view id) { return table_find_record(tb_find(kUsersTable), "ID", id) > 0; }

std::string user_workstation(std::string_view user) {
  if (!find_user_or_default(user, false)) return {};
  return field_text(tb_find(kUsersTable), "WORKST");
}

ResolveResult resolve_target(std::string_view user, std::string_view language, std::string_view output_type,
                             std::string_view target, std::string_view /*layout*/, OutputTarget& out) {
  out = OutputTarget{};
  std::string id(user);
  if (!find_user_or_default(id, true)) {
    log_message("Can't find user: " + id);
    return ResolveResult::kResolveNoUser;
  }
  TableHandle users = tb_find(kUsersTable);
  TableHandle wkst = tb_find(kWkstTable);
  if (table_find_record(wkst, "ID", field_text(users, "WORKST")) == 0) {
    log_message("Can't find workstation for user: " + id);
    return ResolveResult::kResolveNoWorkstation;
  }

  const bool label_mode = !language.empty() && language != "win";
  const std::string wanted_target = upper(target);
  TableHandle printers = tb_find(kPrinterTable);
  int match = 0, preferred = 0, other = 0;
  for (int n = 1; n <= 5; ++n) {
    std::string num = std::to_string(n);
    std::string ot = field_text(wkst, "OT" + num);
    if (ot.empty()) continue;
    std::string pr = field_text(wkst, "PR" + num);
    bool exists = table_find_record(printers, "NAME", pr) > 0;
    long passthru = exists ? field_number(printers, "PASSTHRU") : 0;
    if (label_mode) {
      if (!exists || passthru == 0 || !type_fits(field_number(printers, "TYPE"), language)) continue;
    } else if (exists && passthru != 0) {
      continue;
    }
    bool type_ok = ot == output_type || (!output_type.empty() && output_type[0] == 'L' && ot[0] == 'T');
    if (!type_ok) continue;
    std::string tag = field_text(wkst, "TG" + num);
    if (match == 0 && upper(tag).find(wanted_target) != std::string::npos) {
      match = n;
    } else if (tag.empty()) {
      if (preferred == 0) preferred = n;
    } else if (other == 0) {
      other = n;
    }
  }
  int chosen = match ? match : preferred ? preferred : other;
  if (chosen == 0) {
    log_message("Can't find matching output-media: " + std::string(output_type));
    return ResolveResult::kResolveNoMedium;
  }
  std::string num = std::to_string(chosen);
  out.printer = field_text(wkst, "PR" + num);
  out.paper = field_text(wkst, "PP" + num);
  out.medium = chosen;
  return ResolveResult::kResolveOk;
}

int open_code_device(std::string_view user, std::string_view language, std::string_view output_type,
                     std::string_view target, std::string_view labeltype) {
  OutputTarget t;
  if (resolve_target(user, language, output_type, target, "", t) != ResolveResult::kResolveOk) return 0;
  if (!printer_and_paper_exist(t.printer, t.paper)) return 0;
  return create_and_open(t.paper, t.printer, kDevNoSourcePrint, "", "Brindlemarch Dokument", "", false, labeltype,
                         true);
}

int open_code_device_for_printer(std::string_view printer) {
  std::string paper;
  bool listed = false;
  TableHandle wkst = tb_find(kWkstTable);
  if (wkst) {
    for (TbResult rc = tb_first(wkst); rc == TbResult::kOk && !listed; rc = tb_next(wkst))
      for (int n = 1; n <= 5 && !listed; ++n)
        if (field_text(wkst, "PR" + std::to_string(n)) == printer) {
          paper = field_text(wkst, "PP" + std::to_string(n));
          listed = true;
        }
  }
  if (!listed) paper = "TLA1";
  if (!printer_and_paper_exist(printer, paper)) return 0;
  return create_and_open(paper, printer, kDevNoSourcePrint, "", "Brindlemarch Dokument", "", false, "", false);
}

int open_form_device(std::string_view user, std::string_view form_name, std::string_view output_type,
                     std::string_view target, std::string_view labeltype, std::string_view form_text) {
  OutputTarget t;
  if (resolve_target(user, "", output_type, target, "", t) != ResolveResult::kResolveOk) return 0;
  if (!printer_and_paper_exist(t.printer, t.paper)) return 0;
  bool message_area = field_number(tb_find(kPaperTable), "MSGAREA") != 0 && labeltype == "A";
  return create_and_open(t.paper, t.printer, kDevFormText, form_name, "Brindlemarch Document", form_text, message_area,
                         labeltype, false);
}

bool close_device(int handle) {
  // The result is taken before the handle is destroyed; a close result other than kVprnWriteFailed
  // counts as success.
  bool ok = vprn_close(handle) != kVprnWriteFailed;
  vprn_destroy(handle);
  return ok;
}

void set_label_origin(std::string_view printer, std::string_view paper, std::string_view labeltype) {
  TableHandle vsys = tb_findname("vsys");
  if (!vsys) return;
  TableHandle printers = tb_find(kPrinterTable);
  TableHandle papers = tb_find(kPaperTable);
  if (table_find_record(printers, "NAME", printer) == 0 || table_find_record(papers, "NAME", paper) == 0) return;
  long type = field_number(printers, "TYPE");
  if (type != 1 && type != 2) return;
  long tmarg = field_number(papers, "TMARG"), lmarg = field_number(papers, "LMARG");
  long lhx = lmarg * 80 / 10;
  long lhy = tmarg * 80 / 10;
  if (field_number(papers, "MSGAREA") != 0 && labeltype == "A")
    lhy = (tmarg + field_number(papers, "OFFSET")) * 80 / 10;
  if (tb_used(vsys) > 0) {
    tb_setcurrent(vsys, 1);
    (void)tb_reload(vsys);
    tb_set(vsys, "LHX", txt_number(lhx));
    tb_set(vsys, "LHY", txt_number(lhy));
    (void)tb_store(vsys);
  } else {
    // The table is built without records: its one record is made here.
    (void)tb_clear(vsys);
    tb_set(vsys, "LHX", txt_number(lhx));
    tb_set(vsys, "LHY", txt_number(lhy));
    tb_grow(vsys, 1);
    (void)tb_append(vsys);
  }
}

}  // namespace job
