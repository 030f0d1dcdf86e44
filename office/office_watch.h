// The watch of a document in the office: a copy into the export folder after each save,
// for as long as the office of this run lives or the office holds the document's lock file.
#pragma once
#include <map>
#include <string>

#include "office/document_files.h"
#include "office/office_processes.h"

namespace office {

struct OfficeWatch {
  std::string document, exported;  // the document and its copy in the export folder
  OfficeEntry reference;
  bool changed = false;
  int copies = 0;  // copies made into the export folder, of the document and of the others

  // The document saved in another format under the same base name ("Offert.odt" beside
  // "Offert.docx", when the office's question about the format was answered with its own):
  // such a file is copied under its own name into the export folder, and the document's
  // metadata file is copied beside it. Entries as they were when the run began.
  std::map<std::string, OfficeEntry> others;
  std::map<std::string, bool> others_changed;
  std::vector<std::string> locks;  // lock files of the document's files, as last looked at

  // Timings (milliseconds): the poll, how long to wait for the lock of a document handed to
  // an office that ran before, how long a lock may be missing while that office saves (it
  // removes and makes the lock again around a save), and how old a last write must be
  // before it is copied during the watch.
  int poll_ms = 100;
  int lock_wait_ms = 20000;
  int lock_gap_ms = 3000;
  int settle_ms = 200;
};

// Takes the entries of the document's other formats as they are now.
void office_note_others(OfficeWatch& w);

// One change check: a found document whose last write differs from the reference sets
// the changed flag; with copy, a changed document is copied and becomes the reference.
// The other formats are checked the same way.
void office_change_check(OfficeWatch& w, bool copy);
// Polls until neither an office process of this run lives nor the office holds a lock of
// the document: events, a sleep of poll_ms, and a change check with a copy on every 12th
// pass; then one more check without a copy. False when nothing was ever watched (no
// office of this run, and no lock appeared in time).
bool office_watch(OfficeRunProcesses& office, OfficeWatch& w);
// After the watch: the last change goes to the export folder.
void office_final_copy(OfficeWatch& w);

}  // namespace office
