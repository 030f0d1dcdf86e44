// The start-up step of BrOffActivity: the whole job in one pass, then the program ends.
#include "office/office_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "office/command_line.h"
#include "office/debug_dialog.h"
#include "office/excel_driver.h"
#include "office/soffice_app.h"
#include "office/word_driver.h"
#include "platform/events.h"
#include "platform/msgbox.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {
constexpr int kCheckEvery = 10;  // a check when the taken pass count is above this

void box(const std::string& caption, const std::string& text) {
  platform::BoxRequest r;
  r.caption = caption;
  r.text = text;
  platform::msgbox_show(r);
}

void pump() { platform::ev_pump_one(); }

bool folder_valid(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) {
    if (!s.empty()) s += ' ';
    s += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
  }
  return s;
}

// The new office process: the last id of the post-list that the pre-list did not hold.
// Only one that this run started counts: an office that another user or another run
// starts at the same moment is not ours to watch.
int new_process(const std::vector<int>& pre, const std::vector<int>& post) {
  int found = 0;
  for (int id : post)
    if (std::find(pre.begin(), pre.end(), id) == pre.end() && office_process_descends(id, getpid())) found = id;
  return found;
}
}  // namespace

OfficeEntry office_lookup(const std::string& path) {
  OfficeEntry e;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return e;
  e.found = true;
  e.seconds = int64_t(st.st_mtim.tv_sec);
  e.nanoseconds = int64_t(st.st_mtim.tv_nsec);
  return e;
}

bool office_entry_changed(const OfficeEntry& reference, const OfficeEntry& now) {
  return reference.seconds != now.seconds || reference.nanoseconds != now.nanoseconds;
}

bool office_copy_file(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::path target(to);
  fs::path part = target.parent_path() / ("." + target.filename().string() + "." + std::to_string(getpid()) + ".part");
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, target, ec);
  if (ec) {
    fs::remove(part, ec);
    return false;
  }
  return true;
}

void office_change_check(OfficeWatch& w, bool copy) {
  OfficeEntry now = office_lookup(w.document);
  if (now.found && office_entry_changed(w.reference, now)) w.changed = true;
  if (!copy || !w.changed) return;
  // A failed copy is tried again only when the document changes again.
  if (office_copy_file(w.document, w.exported)) ++w.copies;
  w.changed = false;
  w.reference = office_lookup(w.document);
}

void office_watch(const OfficeProcess& process, OfficeWatch& w, int poll_ms) {
  int pass = 0;
  while (process.still_active()) {
    pump();
    platform::sleep_ms(poll_ms);
    if (pass++ > kCheckEvery) {
      pass = 0;
      office_change_check(w, true);
    }
  }
  office_change_check(w, false);
}

void office_final_copy(OfficeWatch& w) {
  if (!w.changed) return;
  if (office_copy_file(w.document, w.exported)) ++w.copies;
  w.changed = false;
}

int office_run(const std::vector<std::string>& args) {
  OfficeCommandLine cl = office_parse_command_line(args);
  OfficePaths paths = office_paths(cl);

  if (!folder_valid(paths.folder_test) && cl.debugLevel >= 1)
    box("BrWdActivity", "Ingen giltig m\xE5lmapp\n" + cl.destinationFolder);

  OfficeWatch w;
  w.document = paths.document;
  w.exported = paths.exported;
  w.reference = office_lookup(paths.document);
  if (cl.mode == kOfficeEdit && cl.debugLevel >= 1 && !w.reference.found)
    box("BrWdActivity", "Ingen giltig dokumentfil\n" + paths.document);

  // Word and Excel are the same office application here, so both look for its process.
  if (cl.kind == kOfficeWord && cl.debugLevel == 2) box("BrWdActivity", "Start Word ");
  std::vector<int> pre = office_list_processes(kOfficeProcessName);
  pump();

  OfficeProcess process;
  bool watching = false;
  auto document_step = [&](auto& driver, const char* new_caption, const char* load_caption) {
    pump();
    platform::sleep_ms(100);
    driver.open(true);
    pump();
    int id = new_process(pre, office_list_processes(kOfficeProcessName));
    if (id > 0) {
      watching = true;
      process.open(id);
    }
    if (cl.mode == kOfficeNew) {
      if (cl.debugLevel == 2) box(new_caption, "Save new doc ");
      driver.create_and_save(paths.document);
      w.reference = office_lookup(paths.document);
    } else {
      if (cl.debugLevel == 2) box(load_caption, "Load doc 0 ");
      driver.open_document(paths.document);
    }
    driver.end();
  };
  if (cl.kind == kOfficeWord) {
    WordDriver driver;
    document_step(driver, "BrWdActivity", "BrWdActivity");
  } else if (cl.kind == kOfficeExcel) {
    ExcelDriver driver;
    document_step(driver, "BrOffActivity", "BrOffdActivity");
  }

  if (watching && process.is_open()) office_watch(process, w);
  process.close();
  office_final_copy(w);

  if (cl.debugLevel >= 1)
    office_debug_dialog(joined(args),
                        "src:" + cl.sourceFolder + "\nfile:" + cl.fileName + "\ndst:" + cl.destinationFolder);
  return 0;
}
