// Fuzzes the storing of zipped payloads: any bytes given as a zip archive are unpacked into
// the temporary folder under the target name, or refused, and nothing is written anywhere
// else (member names with "../" or absolute paths included), and never more than the budget.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "job/job_files.h"
#include "support/fuzz_support.h"

using namespace job;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A context per input: the operations of the archive layer stay registered until release.
  bmfuzz::fresh_context(bmfuzz::scratch_dir() + "dat/");
  namespace fs = std::filesystem;
  const std::string root = bmfuzz::scratch_dir();
  std::error_code ec;
  fs::remove_all(root + "dat", ec);
  fs::create_directories(root + "dat", ec);
  std::string path;
  UnpackBudget budget{4 << 20, 200, 0};
  jf_store_document("f_", ".txt", true, true, true, reinterpret_cast<const char*>(data), size, path, &budget);
  require(budget.used <= budget.bytes_left);
  // Everything written lies in the data folder's "_tmp" (the program log beside it).
  const std::string dat = root + "dat", tmp = root + "dat/_tmp";
  for (auto& e : fs::recursive_directory_iterator(root, ec)) {
    const std::string p = e.path().string();
    const std::string name = e.path().filename().string();
    const bool in_tmp = p == tmp || p.rfind(tmp + "/", 0) == 0;
    const bool log =
        e.path().parent_path() == dat && (name == "plog.txt" || name == "plogprev.txt" || name == "log.txt");
    require(p == dat || in_tmp || log);
  }
  return 0;
}
