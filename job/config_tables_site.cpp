// Reading and copying the site's configuration tables from the installation's site folder.
#include "job/config_tables_site.h"

#include "app/context.h"
#include "app/install_settings.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "platform/files.h"
#include "store/save_file.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace job {

namespace {

struct SiteState : ContextState {
  bool told = false;  // an unknown value of the setting was logged
};

// Points "DAT:" at a folder while a table is read from (or written into) there: the table
// keeps its bare name and so is found, and later saved, as the data directory's. The log
// lies in "MDD:" and is not moved.
class DataDirAt {
 public:
  explicit DataDirAt(const std::string& folder) : saved_(ld_get(LogicalDir::kDirDAT)) {
    ok_ = ld_set(LogicalDir::kDirDAT, folder) == 0 && ld_get(LogicalDir::kDirDAT) == folder;
  }
  ~DataDirAt() { ld_set(LogicalDir::kDirDAT, saved_); }
  DataDirAt(const DataDirAt&) = delete;
  DataDirAt& operator=(const DataDirAt&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

bool xml_kind(TableHandle t) { return tb_kind(t) == 'X' || tb_kind(t) == 'Z'; }

// Why the open table t of folder is not usable; empty when it is. Runs while "DAT:" is folder.
std::string data_problem(TableHandle t, const std::string& folder) {
  const std::string data = tb_datapath(t);
  const std::string file = folder + path_file_part(data) + (xml_kind(t) ? ".xml" : "");
  if (!platform::file_access(file, 0)) return {};  // no data file: the table is empty
  if (!platform::file_access(file, 4)) return "the data file " + file + " cannot be read";
  if (xml_kind(t)) {
    // The open takes an XML file it cannot read as an empty table: read it once more for
    // the answer.
    if (tb_loadxml(t, 0, data) != 0) return "the data file " + file + " is not a table data file";
  } else {
    std::string bytes;
    if (!vfh_read_all(data, bytes)) return "the data file " + file + " cannot be read";
  }
  return {};
}

}  // namespace

SiteMode site_mode() {
  std::string value = install_setting(kSiteTablesSetting);
  if (value == kSiteTablesAuthoritative) return SiteMode::kAuthoritative;
  if (!value.empty() && value != kSiteTablesCopy) {
    SiteState& s = app().state<SiteState>();
    if (!s.told) log_message("Unknown value of SiteTables in brindlemarch.conf, copy is used: ", value);
    s.told = true;
  }
  return SiteMode::kCopy;
}

std::string site_folder() { return ld_get(LogicalDir::kDirETC) + kSiteTablesFolder; }

const std::vector<std::string>& site_table_names() {
  static const std::vector<std::string> names = {"users.t",   "wkst.t",     "printer.t", "paper.t",
                                                 "tovprop.t", "tovsetup.t", "vxpodma.t"};
  return names;
}

bool site_table_name(std::string_view name) {
  for (const std::string& n : site_table_names())
    if (n == name) return true;
  return false;
}

bool site_table_present(const std::string& folder, const std::string& name) {
  return !folder.empty() && platform::file_access(folder + name, 0);
}

TableHandle site_table_read(const std::string& folder, const std::string& name, std::string* problem) {
  std::string why;
  TableHandle t = nullptr;
  if (tb_find(name)) {
    why = "the table " + name + " is open already";
  } else {
    DataDirAt at(folder);
    if (!at.ok()) {
      why = "the folder " + folder + " cannot be used (its path is too long)";
    } else {
      t = tb_open(name);
      if (!t)
        why = "the description " + folder + name + " cannot be read";
      else if (tb_fieldcount(t) == 0)
        why = "the description " + folder + name + " defines no fields";
      else
        why = data_problem(t, folder);
      if (!why.empty() && t) {
        tb_close(t);
        t = nullptr;
      }
    }
  }
  if (problem) *problem = why;
  return t;
}

int site_table_write(TableHandle t, const std::string& folder) {
  DataDirAt at(folder);
  if (!at.ok()) return 1;
  return tb_save(t);
}

std::vector<std::string> site_table_files(const std::string& folder, const std::string& name) {
  std::vector<std::string> files;
  if (!site_table_present(folder, name)) return files;
  files.push_back(name);
  const std::string base = path_base_name(name);
  for (const char* ext : {".tab", ".tab.xml"})
    if (platform::file_access(folder + base + ext, 0)) files.push_back(base + ext);
  return files;
}

std::string site_table_copy(const std::string& folder, const std::string& name) {
  std::string problem;
  TableHandle t = site_table_read(folder, name, &problem);
  if (!t) return problem;
  tb_close(t);
  std::vector<std::string> files = site_table_files(folder, name);
  // Data files first, the description last.
  for (size_t i = files.size(); i-- > 0;) {
    std::string bytes;
    if (!vfh_read_all(folder + files[i], bytes)) return "the site's file " + folder + files[i] + " cannot be read";
    if (save_file(files[i], bytes) != 0) return "the site's table cannot be written to " + path_resolve(files[i]);
  }
  return {};
}

}  // namespace job
