// The watch loop of BrOffActivity and its change checks.
#include "office/office_watch.h"

#include <filesystem>

#include "platform/events.h"
#include "platform/system.h"

namespace office {

namespace fs = std::filesystem;

namespace {
constexpr int kCheckEvery = 10;       // a check when the taken pass count is above this
constexpr uint32_t kRescanMs = 1000;  // how often the process table is looked at when it told nothing

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string file_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The copy of a changed file; a file still being written stays changed for the next check.
bool copy_changed(const std::string& from, const std::string& to, int settle_ms, int& copies) {
  OfficeCopy r = office_copy_whole(from, to, settle_ms);
  if (r == OfficeCopy::Moving) return false;
  if (r == OfficeCopy::Copied) ++copies;
  return true;
}

// Another format of the document, copied under its own name with the metadata file beside it.
bool copy_other(OfficeWatch& w, const std::string& name, int settle_ms) {
  std::string path = folder_of(w.document) + name, exported = folder_of(w.exported) + name;
  if (!copy_changed(path, exported, settle_ms, w.copies)) return false;
  w.others_changed[name] = false;
  w.others[name] = office_lookup(path);
  // The later upload of the export finds its server address beside it.
  std::string meta = w.exported + "_metadata", meta_other = exported + "_metadata";
  std::error_code ec;
  if (fs::exists(meta, ec) && !fs::exists(meta_other, ec)) office_copy_file(meta, meta_other);
  return true;
}

void check_others(OfficeWatch& w, bool copy) {
  OfficeFolderLook look = office_look(folder_of(w.document), file_of(w.document));
  w.locks = look.locks;
  for (const std::string& name : look.others) {
    OfficeEntry now = office_lookup(folder_of(w.document) + name);
    auto known = w.others.find(name);
    // A file that was not there when the run began is new in any case.
    if (now.found && (known == w.others.end() || !known->second.found || office_entry_changed(known->second, now)))
      w.others_changed[name] = true;
    if (copy && w.others_changed[name]) copy_other(w, name, w.settle_ms);
  }
}

bool any_lock(const OfficeWatch& w) {
  std::error_code ec;
  if (fs::exists(office_lock_path(folder_of(w.document), file_of(w.document)), ec)) return true;
  for (const std::string& lock : w.locks)
    if (fs::exists(lock, ec)) return true;
  return false;
}
}  // namespace

void office_note_others(OfficeWatch& w) {
  std::string folder = folder_of(w.document);
  OfficeFolderLook look = office_look(folder, file_of(w.document));
  for (const std::string& name : look.others) w.others[name] = office_lookup(folder + name);
  w.locks = look.locks;
}

void office_change_check(OfficeWatch& w, bool copy) {
  OfficeEntry now = office_lookup(w.document);
  if (now.found && office_entry_changed(w.reference, now)) w.changed = true;
  if (copy && w.changed && copy_changed(w.document, w.exported, w.settle_ms, w.copies)) {
    // A failed copy is tried again only when the document changes again.
    w.changed = false;
    w.reference = office_lookup(w.document);
  }
  check_others(w, copy);
}

bool office_watch(OfficeRunProcesses& office, OfficeWatch& w) {
  uint32_t start = platform::tick_count(), scanned = start, last_lock = 0;
  bool lock_seen = false, watched = false;
  OfficeLife life = office.life();
  bool office_runs = true;  // some office application runs on the machine (a lock is not stale)
  uint32_t office_looked = start - kRescanMs;
  for (int pass = 0;;) {
    uint32_t now = platform::tick_count();
    if (life != OfficeLife::None || now - scanned >= kRescanMs) {
      life = office.life();
      scanned = now;
    }
    bool lock = any_lock(w);
    if (lock && now - office_looked >= kRescanMs) {
      // A lock that an office left behind when it crashed counts only while an office runs.
      office_runs = office.any_application_running();
      office_looked = now;
    }
    lock = lock && office_runs;
    if (lock) {
      lock_seen = true;
      last_lock = now;
    }
    if (life == OfficeLife::Application || lock) watched = true;
    if (life == OfficeLife::None && !lock) {
      // Our office has ended, and its lock went with it.
      if (office.application_seen()) break;
      // An office that ran before: the lock may be missing for a moment while it saves.
      if (lock_seen ? now - last_lock >= uint32_t(w.lock_gap_ms) : now - start >= uint32_t(w.lock_wait_ms)) break;
    }
    platform::ev_pump_one();
    platform::sleep_ms(w.poll_ms);
    // Nothing is copied before the document is known to be open in the office.
    if (pass++ > kCheckEvery && watched) {
      pass = 0;
      office_change_check(w, true);
    }
  }
  if (watched) office_change_check(w, false);
  return watched;
}

void office_final_copy(OfficeWatch& w) {
  // The office has ended: what it wrote is complete, unless someone else writes it now.
  for (int tries = 0; tries < 10; ++tries) {
    bool moving = false;
    if (w.changed) {
      if (copy_changed(w.document, w.exported, 0, w.copies))
        w.changed = false;
      else
        moving = true;
    }
    for (auto& [name, changed] : w.others_changed)
      if (changed && !copy_other(w, name, 0)) moving = true;
    if (!moving) return;
    platform::sleep_ms(w.poll_ms);
  }
}

}  // namespace office
