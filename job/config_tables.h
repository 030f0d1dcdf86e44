// The configuration tables of an installation: loading the printer and paper definitions into
// the settings registries, opening the tables a job needs, and the proxy settings.
#pragma once
#include <string>
#include <string_view>

#include "store/table_handle.h"

namespace job {

// Description file names of the configuration tables.
inline constexpr const char* kUsersTable = "users.t";
inline constexpr const char* kWkstTable = "wkst.t";
inline constexpr const char* kPrinterTable = "printer.t";
inline constexpr const char* kPaperTable = "paper.t";
inline constexpr const char* kReplyqTable = "replyq.t";
inline constexpr const char* kTovpropTable = "tovprop.t";

// Fills character tables 6 and 7, registers the font "STD" and reloads the printer and paper
// registries from "printer.t" and "paper.t" (a missing table leaves its registry empty).
void config_load_definitions();
// Opens "users.t", "wkst.t", "printer.t", "paper.t", "replyq.t" and "tovprop.t" (and, while
// the site's tables are authoritative, the site's "tovsetup.t" and "vxpodma.t"); a table that
// cannot be opened is simply absent.
void config_open_tables();
// The open configuration table of that description name, or null.
store::TableHandle config_table(std::string_view description_name);
// The configuration table name for this run: the open one; else, while the site's tables are
// authoritative and the site folder holds name, the site's (read-only); else the data
// directory's. A site table that cannot be read is logged with its file, and the user's own
// table is used when there is one. Null when there is no table to be had.
store::TableHandle config_open_table(const char* name);

// The setup window's one question before it lets a table be changed: true for a table read
// from the site folder while the site's tables are authoritative (a save of it is refused).
bool config_table_read_only(store::TableHandle t);
// The site folder the open configuration tables are read from while any of them is such a
// one (the setup window says so); empty otherwise.
std::string config_read_only_site_folder();

// The process-wide proxy settings, taken from the current record of "tovprop.t".
struct ProxySettings {
  bool use = false;
  std::string url;     // at most 255 characters
  std::string bypass;  // at most 255 characters
};
void config_read_proxy();
const ProxySettings& config_proxy();

// Character table 6 (Danish and Norwegian letters to Swedish) and 7 (Windows-1252 to code
// page 850 for the letters and signs), as the loader fills them.
void config_fill_char_tables();

// Reading configuration table fields by name, and finding a record by a field's value.
// The field's text without the blanks that pad it; empty for a missing field.
std::string field_text(store::TableHandle t, std::string_view field);
// The field's text read as a decimal number (0 for a missing field).
long field_number(store::TableHandle t, std::string_view field);
// Positions t on the first record whose field equals value: its number, or 0 (also for a
// missing table or field).
int table_find_record(store::TableHandle t, std::string_view field, std::string_view value);

}  // namespace job
