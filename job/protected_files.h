// Files the program itself reads or writes: configuration tables and their description
// files, the reply queue, the logs and markers of the data directory, the registry and key
// files, installation settings and program files. A document a job stores or saves, and a
// reply file, never replaces one of them.
#pragma once
#include <string>
#include <string_view>

namespace job {

// True when the resolved path names such a file (judged by its folder and name, whether or
// not it exists yet).
bool jf_protected_file(std::string_view resolved_path);

// Where a reply file named by the job arguments may be written: inside the data directory or
// the workstation's reply directory, not over a protected file, not through a link, with no
// parent folder in its name. The resolved path, or empty with the reason in *why.
std::string jf_reply_file_path(std::string_view reply_file, std::string* why);

}  // namespace job
