// The files of a document in the office: its directory entry, the lock file the office keeps
// beside it while it is open, and the same document saved in another format beside it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace office {

// A document's directory entry as far as the change check looks at it.
struct OfficeEntry {
  bool found = false;
  int64_t seconds = 0;      // last write, seconds since 1970
  int64_t nanoseconds = 0;  // and the part of its second
  int64_t size = 0;
};
OfficeEntry office_lookup(const std::string& path);
// Two entries differ when their last-write times differ in any way.
bool office_entry_changed(const OfficeEntry& reference, const OfficeEntry& now);

// Copies a file over another: the copy is written beside the target and renamed over it,
// so that a reader of the export never sees half a document. False when it failed.
bool office_copy_file(const std::string& from, const std::string& to);

enum class OfficeCopy { Copied, Failed, Moving };
// The same for a document that the office may be writing at this moment: the copy replaces
// the target only when the document did not change while it was copied and its last write
// is at least settle_ms old; otherwise nothing is replaced and the answer is Moving.
OfficeCopy office_copy_whole(const std::string& from, const std::string& to, int settle_ms);

// The lock file of an open document: ".~lock." + its file name + "#" in its folder.
std::string office_lock_path(const std::string& folder, const std::string& file_name);

// What a look into the document's folder finds: the other files of the same base name (the
// document saved in another format, "Offert.odt" beside "Offert.docx") and the lock files
// of the document and of those.
struct OfficeFolderLook {
  std::vector<std::string> others;  // file names, sorted
  std::vector<std::string> locks;   // paths
};
OfficeFolderLook office_look(const std::string& folder, const std::string& file_name);

}  // namespace office
