// The site's configuration tables: a folder of the installation, beside its settings
// (/etc/brindlemarch/tables/ once installed), that holds the description and data files of
// the configuration tables every user of the computer shares. A user's data directory that
// lacks a table takes the site's copy; the installation setting "SiteTables=authoritative"
// makes the site's tables the ones every start reads.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "store/table_handle.h"

namespace job {

// The site folder: this subfolder of the installation settings' folder ("ETC:").
inline constexpr const char* kSiteTablesFolder = "tables/";
// The installation setting and its two values.
inline constexpr const char* kSiteTablesSetting = "SiteTables";
inline constexpr const char* kSiteTablesCopy = "copy";
inline constexpr const char* kSiteTablesAuthoritative = "authoritative";

enum class SiteMode { kCopy, kAuthoritative };
// The mode of this installation; a value other than the two is logged once and means copy.
SiteMode site_mode();
// The site folder, resolved, ending with "/".
std::string site_folder();

// The configuration tables a site folder may hold: all of them but the reply queue
// "replyq.t", which stays each user's own.
const std::vector<std::string>& site_table_names();
bool site_table_name(std::string_view name);
// Whether folder (ending with "/") holds the description file of name.
bool site_table_present(const std::string& folder, const std::string& name);

// Opens the table name from folder, registered under its bare name as the data directory's
// table would be (a save of it goes to the data directory, never into folder). The table
// must not be open. Null when the description cannot be read or defines no fields, or the
// data file is there but cannot be read or is no table data file; *problem then says which
// file and why.
store::TableHandle site_table_read(const std::string& folder, const std::string& name, std::string* problem);

// Writes the data file of the open table t into folder instead of the data directory (the
// export of a site folder); tb_save's result.
int site_table_write(store::TableHandle t, const std::string& folder);

// The files of the table name in folder: the description first, then its data files that
// are there (".tab", ".tab.xml"), as bare file names.
std::vector<std::string> site_table_files(const std::string& folder, const std::string& name);

// Copies the table name of folder into the data directory, its data files first and the
// description last (a table counts as there once its description is). Empty when copied,
// else why not (naming the file); nothing is left behind that would look like a table then.
std::string site_table_copy(const std::string& folder, const std::string& name);

}  // namespace job
