// BrOffActivity's one pass: checks, the office driver, the watch of the office process
// with a copy to the export folder after each save, and the debug dialog.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "office/process_list.h"

// A document's directory entry as far as the change check looks at it.
struct OfficeEntry {
  bool found = false;
  int64_t seconds = 0;      // last write, seconds since 1970
  int64_t nanoseconds = 0;  // and the part of its second
};
OfficeEntry office_lookup(const std::string& path);
// Two entries differ when their last-write times differ in any way.
bool office_entry_changed(const OfficeEntry& reference, const OfficeEntry& now);

// Copies a file over another: the copy is written beside the target and renamed over it,
// so that a reader of the export never sees half a document. False when it failed.
bool office_copy_file(const std::string& from, const std::string& to);

struct OfficeWatch {
  std::string document, exported;
  OfficeEntry reference;
  bool changed = false;
  int copies = 0;  // copies made into the export folder
};

// One change check: a found document whose last write differs from the reference sets
// the changed flag; with copy, a changed document is copied and becomes the reference.
void office_change_check(OfficeWatch& w, bool copy);
// Polls the process until it ends: events, a sleep of poll_ms, and a change check with a
// copy on every 12th pass; then one more check without a copy.
void office_watch(const OfficeProcess& process, OfficeWatch& w, int poll_ms = 100);
// After the watch: the last change goes to the export folder.
void office_final_copy(OfficeWatch& w);

// The whole run for the arguments after the program name; the program's exit status.
int office_run(const std::vector<std::string>& args);
