// Zip archives: unpacking the members of an archive into a folder.
#pragma once
#include <functional>
#include <string>

namespace platform {

// Whether the unpacking backend is usable in this process.
bool zip_available();

// Extracts every file member of the archive whose name matches the filter ("*.*" and "*"
// match every member; other filters are shell patterns on the member's file part) into the
// folder. output_name gives the file name (without folder) for each member's name; members
// are written in archive order, so with one output name for all the last one wins.
// Returns 0 when every matching member (at least one) was written, else a non-zero failure.
int zip_unpack(const std::string& archive_path, const std::string& filter, const std::string& folder,
               const std::function<std::string(const std::string& member)>& output_name);

}  // namespace platform
