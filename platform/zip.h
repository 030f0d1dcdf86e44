// Zip archives: unpacking the members of an archive into a folder.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Whether the unpacking backend is usable in this process.
bool zip_available();

// Bounds of one unpacking, so that a small archive cannot fill the disk: the bytes of all
// members together, and a member's size against its compressed size once it is larger than
// ratio_floor (a small document may well pack tighter). written receives the bytes written.
struct ZipLimits {
  uint64_t total_bytes = UINT64_MAX;
  uint64_t ratio = 0;  // 0: no ratio bound
  uint64_t ratio_floor = uint64_t(1) << 20;
  uint64_t* written = nullptr;
};
// zip_unpack's result when a member would go beyond the limits (nothing of it is kept).
constexpr int kZipTooLarge = 10;

// Extracts every file member of the archive whose name matches the filter ("*.*" and "*"
// match every member; other filters are shell patterns on the member's file part) into the
// folder. output_name gives the file name (without folder) for each member's name; members
// are written in archive order, so with one output name for all the last one wins.
// Returns 0 when every matching member (at least one) was written, else a non-zero failure.
int zip_unpack(const std::string& archive_path, const std::string& filter, const std::string& folder,
               const std::function<std::string(const std::string& member)>& output_name,
               const ZipLimits& limits = {});

}  // namespace platform
