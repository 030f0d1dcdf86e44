// Loading the printer and paper definitions, opening the configuration tables, the proxy.
#include "job/config_tables.h"

#include "app/context.h"
#include "app/log.h"
#include "app/text.h"
#include "job/config_tables_site.h"
#include "net/http_client.h"
#include "output/settings.h"
#include "platform/codepage.h"
#include "store/table.h"
#include "store/vfh.h"

using namespace core;
using namespace store;
using namespace output;
using namespace net;

namespace job {

namespace {

// Fills the printer, paper, font and character settings from configuration tables and opens those
// tables for the rest of the program. Tables are obtained through config_open_table, which prefers
// one already open, then a site table in authoritative mode, then the one in the data directory;
// whichever is opened first under a name is therefore the one later callers get. field_text and
// field_number read the values, so a missing field yields empty text or 0 instead of stopping a
// load. The proxy settings and the list of site tables already reported are kept in the
// application context.
struct ProxyState : ContextState {
  ProxySettings proxy;
};

// The site tables this run could not read, each logged once.
struct SiteReport : ContextState {
  std::vector<std::string> told;
};

// The table of a description file: the open one, else opened now (opened is set then).
TableHandle use_table(const char* name, bool& opened) {
  // Callers close the table only when opened is true; closing one that was open before would take
  // it away from its other users.
  opened = false;
  if (TableHandle t = tb_find(name)) return t;
  TableHandle t = config_open_table(name);
  opened = t != nullptr;
  return t;
}

void report_site_problem(const std::string& name, const std::string& problem) {
  std::vector<std::string>& told = app().state<SiteReport>().told;
  for (const std::string& n : told)
    if (n == name) return;
  // The name alone is remembered, so a second, different problem with the same table is not
  // logged.
  told.push_back(name);
  log_message("Site table not used: " + problem +
              (vfh_exists(name) == 0 ? "; the user's own " + name + " is used" : "; the user has no " + name));
}

void load_printers() {
  vprn_clearprinters();
  bool opened = false;
  TableHandle t = use_table(kPrinterTable, opened);
  if (!t) return;
  // The walk moves the current record and does not put it back, which matters for a table that was
  // open before the load.
  for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t)) {
    int prtype = int(field_number(t, "PRTYPE"));
    std::string port = field_text(t, "PORT");
    // Types 4 to 8 are addressed by UNIT: for a PRTYPE of 5 the text just read from PORT is
    // dropped.
    if (prtype >= 4 && prtype <= 8) port = field_text(t, "UNIT");
    uint32_t flags = printer_flags_compose(prtype, int(field_number(t, "PASSTHRU")), int(field_number(t, "FILTER")),
                                           int(field_number(t, "FILEMODE")), int(field_number(t, "FORMFEED")),
                                           int(field_number(t, "LINEFEED")));
    std::string name = field_text(t, "NAME");
    vprn_addprinter(name, prtype, field_text(t, "FONT"), flags, int(field_number(t, "FILTERTYPE")),
                    field_text(t, "DEVICE"), field_text(t, "DRIVER"), port);
    // The codes are attached by printer name, so the printer has to be added first.
    vprn_setprintercodes(name, field_text(t, "INIT"), field_text(t, "EXIT"));
  }
  if (opened) tb_close(t);
}

void load_papers() {
  vprn_clearpapers();
  bool opened = false;
  TableHandle t = use_table(kPaperTable, opened);
  if (!t) return;
  for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t)) {
    std::string name = field_text(t, "NAME");
    // The paper's name goes into the flags along with the four number fields, so renaming a paper
    // can change them.
    uint32_t flags = paper_flags_compose(name, int(field_number(t, "FIXWIDTH")), int(field_number(t, "FIXHEIGHT")),
                                         int(field_number(t, "PRMODE")), int(field_number(t, "MM")));
    vprn_addpaper(name, field_text(t, "TYPE"), field_text(t, "PRINTER"), field_text(t, "FONT"), flags);
    vprn_setpapersize(name, int(field_number(t, "COLS")), int(field_number(t, "ROWS")), int(field_number(t, "ORIENT")));
    vprn_setpapermargins(name, int(field_number(t, "TMARG")), int(field_number(t, "LMARG")),
                         int(field_number(t, "RMARG")), int(field_number(t, "BMARG")));
    vprn_setpaperlabels(name, int(field_number(t, "HORZNOS")), int(field_number(t, "HORZCOLS")),
                        int(field_number(t, "VERTNOS")), int(field_number(t, "VERTROWS")));
  }
  if (opened) tb_close(t);
}

}  // namespace

std::string field_text(TableHandle t, std::string_view field) {
  if (!t || tb_fieldindex(t, field) < 0) return {};
  return txt_trim_right(tb_get(t, field));
}

long field_number(TableHandle t, std::string_view field) { return txt_to_long(field_text(t, field)); }

int table_find_record(TableHandle t, std::string_view field, std::string_view value) {
  // A missing field is ruled out before the walk, so the current record stays where it was. A
  // search that finds nothing has moved it.
  if (!t || tb_fieldindex(t, field) < 0) return 0;
  for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t))
    if (field_text(t, field) == value) return tb_current(t);
  return 0;
}

void config_fill_char_tables() {
  // The Danish and Norwegian letters of the PC code page become the Swedish ones.
  const std::pair<int, int> nordic[] = {{145, 132}, {146, 142}, {155, 148}, {157, 153}};
  for (auto [pos, value] : nordic) chartable_set(6, pos, value);
  // Windows-1252 to code page 850 for the letters and signs (the soft hyphen and the micro
  // sign keep their places).
  chartable_set(7, 131, platform::cp_ansi_to_oem_char(131));
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  // Positions below 161, apart from 131, are not set here.
  for (int pos = 161; pos <= 255; ++pos)
    if (pos != 173 && pos != 181) chartable_set(7, pos, platform::cp_ansi_to_oem_char(uint8_t(pos)));
}

void config_load_definitions() {
  config_fill_char_tables();
  vprn_clearfonts();
  vprn_addfont("STD", "", nullptr);
  load_printers();
  load_papers();
}

void config_open_tables() {
  for (const char* name : {kUsersTable, kWkstTable, kPrinterTable, kPaperTable, kReplyqTable, kTovpropTable})
    config_open_table(name);
  // The setup window, the upload and the reply directory find these open, so that they are
  // the site's as well.
  if (site_mode() == SiteMode::kAuthoritative)
    for (const char* name : {"tovsetup.t", "vxpodma.t"})
      if (site_table_present(site_folder(), name)) config_open_table(name);
}

TableHandle config_table(std::string_view description_name) { return tb_find(description_name); }

TableHandle config_open_table(const char* name) {
  // This comes before the site check, so a table of the user's own that is already open stays in
  // use even in authoritative mode.
  if (TableHandle t = tb_find(name)) return t;
  if (site_mode() == SiteMode::kAuthoritative && site_table_name(name)) {
    const std::string folder = site_folder();
    if (site_table_present(folder, name)) {
      std::string problem;
      if (TableHandle t = site_table_read(folder, name, &problem)) {
        // The site table is registered under its bare name, and a save would write to the data
        // directory, so the mark is what keeps such a save from happening.
        tb_set_read_only(t, true);
        return t;
      }
      // After the report, control falls through to the data directory, where the user's own table
      // may still be found.
      report_site_problem(name, problem);
    }
  }
  if (vfh_exists(name) != 0) return nullptr;
  return tb_open(name);
}

bool config_table_read_only(TableHandle t) { return tb_read_only(t); }

std::string config_read_only_site_folder() {
  for (TableHandle t : tb_tables())
    if (config_table_read_only(t)) return site_folder();
  return {};
}

void config_read_proxy() {
  TableHandle t = tb_find(kTovpropTable);
  // With no table or no records the earlier proxy settings stay in force; they are not reset.
  if (!t || tb_used(t) <= 0) return;
  // A current record that is already chosen is kept; the first record is taken only when there is
  // none.
  if (tb_current(t) <= 0 && tb_first(t) != TbResult::kOk) return;
  ProxySettings& p = app().state<ProxyState>().proxy;
  p.use = field_number(t, "PROXYUSE") != 0;
  // With PROXYUSE at 0 both texts become empty whatever the record holds, and the HTTP client is
  // then given two empty strings.
  p.url = p.use ? txt_copy(field_text(t, "PROXYURL"), 255) : std::string();
  p.bypass = p.use ? txt_copy(field_text(t, "PROXYBYPASS"), 255) : std::string();
  vhttp_set_proxy(p.url, p.bypass);
}

const ProxySettings& config_proxy() { return app().state<ProxyState>().proxy; }

}  // namespace job
