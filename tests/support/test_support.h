// Helpers shared by the test programs: temporary folders, files, running the real programs.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bmtest {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
void make_dirs(const std::string& path);
// The Base64 text of bytes (with "=" padding), as job payloads carry it; written apart from the
// program's own codec so that the tests do not check the codec against itself.
std::string base64(const std::string& bytes);

struct RunResult {
  int exit_code = -1;  // -1 when it did not end normally (signal or timeout)
  bool timed_out = false;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::map<std::string, std::string> env;  // added to (or replacing) the environment
  std::vector<std::string> unset;          // removed from the environment
  std::string cwd;
  std::string input;  // standard input
  int timeout_ms = 30000;
};

// The argument vector and environment of a start, as posix_spawn takes them: this process's
// environment with the options' changes.
struct SpawnVectors {
  std::vector<std::string> env_strings, argv_strings;
  std::vector<char*> envp, argv;
  SpawnVectors(const std::string& program, const std::vector<std::string>& args, const RunOptions& options);
  SpawnVectors(const SpawnVectors&) = delete;  // the pointers point into the strings
  SpawnVectors& operator=(const SpawnVectors&) = delete;
};

// Runs program with args, waits for it (killing it at the timeout), collects its output.
RunResult run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options = {});
// Starts program without waiting (no input, output to nowhere, standard error into err_file
// when one is named); the process id, or -1.
int start(const std::string& program, const std::vector<std::string>& args, const RunOptions& options = {},
          const std::string& err_file = {});
// Waits for a started process: its exit status, or -1 when it did not end normally or within
// the time (it is killed then).
int wait_exit(int pid, int timeout_ms);

// Asks pred every poll_ms until it holds or timeout_ms have passed; whether it held. The
// waits of the tests: on what a test waits for, never on a length of time.
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 10000, int poll_ms = 10);

// Paths of the built programs.
std::string program_path(const std::string& name);
// Copies the built brindlemarch into folder (made when missing) together with its modules, as
// an installation of its own (a program loads modules only from its own installation); the
// copy's path.
std::string copy_program(const std::string& folder);

// A fresh HOME for one end-to-end test: the environment to run our programs in, without a
// display, and the data directory they will use.
class FreshHome {
 public:
  FreshHome();
  // The home is the folder name inside the temporary folder (a name tests choose, such as
  // one with characters outside Windows-1252).
  explicit FreshHome(const std::string& name);
  const std::string& home() const { return home_; }
  std::string data_dir() const { return home_ + "/Documents/Brindlemarch"; }
  std::string data(const std::string& name) const { return data_dir() + "/" + name; }
  // The names in a folder of the data directory, sorted (none when it is missing).
  std::vector<std::string> files(const std::string& folder) const;
  RunOptions options() const;
  // Copies the built program into folder as an installation of its own (copy_program) and
  // registers the copy in this home instead of the built one; the copy's path.
  std::string install_program(const std::string& folder) const;

 private:
  TempDir dir_;
  std::string home_;
};

// A fresh application context whose logical directories all point at one temporary
// folder (the data directory of the test). The context is released at the end.
class ScopedContext {
 public:
  ScopedContext();
  ~ScopedContext();
  const std::string& dir() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
};

// The full path of a tool on PATH (the name itself when it is not found), for run().
std::string tool_path(const std::string& name);
// Builds the UTF-8 locale `name` (such as "sv_SE") into folder/<name>.UTF-8 with localedef,
// for runs with LOCPATH=folder. False when the tool or the locale's source is missing.
bool make_locale(const std::string& folder, const std::string& name);
// Whether a tool is on PATH; under CI=true a missing tool fails the test instead of skipping.
bool have_tool(const std::string& name);
#define BM_REQUIRE_TOOL(name)                                                     \
  do {                                                                            \
    if (!::bmtest::have_tool(name)) {                                             \
      if (::bmtest::in_ci()) FAIL() << "tool " << name << " is missing under CI"; \
      GTEST_SKIP() << "tool " << name << " is missing";                           \
    }                                                                             \
  } while (0)
bool in_ci();

}  // namespace bmtest
