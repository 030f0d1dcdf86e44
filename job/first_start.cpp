// Creating the missing configuration tables from the installed description files.
#include "job/first_start.h"

#include "app/boxes.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "job/config_tables_site.h"
#include "platform/files.h"
#include "platform/install_layout.h"
#include "store/save_file.h"
#include "store/table.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace job {

namespace {
constexpr const char* kOneRecordTable = "tovsetup.t";

// Copies the description, then saves the table it describes, empty. The reason of a failure,
// or an empty text.
std::string create_table(const std::string& name, const std::vector<std::string>& folders) {
  std::string bytes;
  std::string source;
  for (const std::string& folder : folders) {
    std::string path = folder + name;
    if (vfh_exists(path) == 0 && vfh_read_all(path, bytes)) {
      source = path;
      break;
    }
  }
  if (source.empty()) {
    std::string looked;
    for (const std::string& folder : folders) looked += (looked.empty() ? "" : ", ") + folder;
    return "no description file in " + (looked.empty() ? std::string("any folder") : looked);
  }
  if (save_file(name, bytes) != 0) return "the description cannot be written to " + path_resolve(name, LogicalDir::kDirDAT);
  TableHandle t = tb_open(name);
  if (!t || tb_fieldcount(t) == 0) {
    if (t) tb_close(t);
    vfh_delete(name);
    return "the description " + source + " cannot be read";
  }
  bool ok = true;
  if (name == kOneRecordTable && tb_used(t) == 0) {
    (void)tb_clear(t);
    if (tb_capacity(t) < 1) tb_grow(t, 1);
    ok = tb_append(t) == TbResult::kOk;
  }
  // The XML writer shows its failure in a box rather than returning it: look at the file.
  std::string data = tb_datapath(t, {});
  ok = ok && tb_save(t) == 0 && (vfh_exists(data) == 0 || vfh_exists(data + ".xml") == 0);
  tb_close(t);
  if (!ok) {
    // Without its data file the table would look created; the next start tries again.
    vfh_delete(name);
    return "its data file cannot be written beside " + path_resolve(name, LogicalDir::kDirDAT);
  }
  return {};
}
}  // namespace

const std::vector<std::string>& first_start_tables() {
  static const std::vector<std::string> names = {"users.t",  "wkst.t",    "printer.t",  "paper.t",
                                                 "replyq.t", "tovprop.t", "tovsetup.t", "vxpodma.t"};
  return names;
}

std::vector<std::string> first_start_create_tables(const std::vector<std::string>& folders, const SiteSource& site) {
  std::vector<std::string> failed;
  // A data directory that cannot be written is told at once, not after the save's retries.
  const std::string data_dir = ld_get(LogicalDir::kDirDAT);
  const bool writable = platform::file_access(data_dir, 2);
  // The site folder itself (bmtool --dir on it) is no user's data directory: empty tables made
  // there would hide every user's own.
  if (!site.folder.empty() && platform::file_same(data_dir, site.folder)) return failed;
  for (const std::string& name : first_start_tables()) {
    if (vfh_exists(name) == 0) continue;
    const bool from_site = site_table_name(name) && site_table_present(site.folder, name);
    if (from_site && site.authoritative) continue;
    std::string why;
    if (!writable) {
      why = "the data directory " + data_dir + " cannot be written";
    } else if (from_site) {
      why = site_table_copy(site.folder, name);
      if (why.empty())
        log_message("Configuration table " + name + " taken from the site folder " + site.folder);
      else
        why = "the site's copy cannot be used (" + why + ")";
    } else {
      why = create_table(name, folders);
    }
    if (!why.empty()) failed.push_back(name + ": " + why);
  }
  return failed;
}

void first_start() {
  SiteSource site{site_folder(), site_mode() == SiteMode::kAuthoritative};
  std::vector<std::string> failed = first_start_create_tables(platform::description_folders(), site);
  if (failed.empty()) return;
  std::string names;
  for (const std::string& line : failed) {
    log_message("Cannot create the table " + line);
    names += (names.empty() ? "" : ", ") + line.substr(0, line.find(':'));
  }
  // One box for all of them, with the first reason (the log has each).
  const std::string& first = failed.front();
  box_notice("These configuration tables could not be created: " + names,
             " (" + first.substr(first.find(':') + 2) + ")");
}

}  // namespace job
