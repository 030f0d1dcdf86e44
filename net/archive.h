// Archive operations: a registry of unpack operations named by handles, on the zip backend.
#pragma once
#include <cstdint>
#include <string>

#include "platform/zip.h"

namespace net {

enum class ArchiveLibraryState { NotTried = 0, Loaded = 1, Unavailable = 2 };

constexpr uint32_t kArchiveTag = 0xAADB;
constexpr int kArchiveHandleWrap = 32760;
constexpr int kArcUnpackOnly = 0x200;  // only the unpacking library is needed
constexpr int kArcPackOnly = 0x100;    // only the packing library is needed
constexpr int kArcOptionRename = 1;    // every member is written under the target name
constexpr int kArcTooLarge = 3;        // arc_unpack: the members go beyond the size limits

struct ArchiveOperation {
  uint32_t tag = 0;
  int handle = 0;
  long owner = 0;
  std::string archive_path;  // 256
  int flags = 0;
  long size_limit = 100000;
  std::string target_name;  // 255
};

// Tries the unpacking and packing libraries once per context (the module itself is loaded once
// per process); later calls keep the state, and a release of the context forgets it.
void arc_load_libraries();
ArchiveLibraryState arc_unpack_library_state();
ArchiveLibraryState arc_pack_library_state();
// For tests: pretend the unpacking library is missing (true) or restore it (false).
void arc_simulate_missing_unpacker(bool missing);

// A new operation for the archive; 0 when a needed library is unavailable or no record fits.
int arc_create(long owner, const std::string& archive_path, int flags, long size_limit,
               const std::string& second_archive);
// Unpacks the operation's archive into folder: 0 success, 1 no such operation, 2 the rename
// option without a target name or a failure of the library, 3 the size limits were reached.
// With kArcOptionRename every member is written under the file name of target_name.
int arc_unpack(int handle, int options, long extra, const std::string& filter, const std::string& folder,
               const std::string& target_name, const platform::ZipLimits& limits = {});
const ArchiveOperation* arc_find(int handle);
// Frees every operation record (also done at context release).
void arc_close_all();
int arc_count();

}  // namespace net
