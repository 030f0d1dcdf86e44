// Test helpers: folders, files, child processes.
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "platform/process.h"
#include "tests/support/registration_seed.h"

using namespace core;

// Gives tests their surroundings: temporary folders, homes with a controlled environment, and
// child processes with time limits. Child starts take their arguments and environment from
// SpawnVectors, which merges this process's variables with the caller's options. run() feeds and
// drains a child through pipes, while start() leaves it running for wait_exit() to reap. FreshHome
// supplies the options that keep a program inside its own folder, and ScopedContext does the like
// for code running in the test process itself.
extern char** environ;

namespace bmtest {

TempDir::TempDir() {
  // mkdtemp() replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char tmpl[] = "/tmp/bmtest-XXXXXX";
  char* p = mkdtemp(tmpl);
  if (!p) throw std::runtime_error("mkdtemp failed");
  path_ = p;
}

TempDir::~TempDir() {
  // With an error code remove_all() does not throw on file system errors, which in a destructor
  // would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string; callers that must tell the two apart ask
// file_exists() first.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string base64(const std::string& bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast through uint8_t stops bytes from 0x80 up from being sign-extended into the
    // neighbouring bits.
    unsigned v = unsigned(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= unsigned(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    // With n bytes left, n + 1 characters carry data and the rest is padding. For the single byte
    // "M" (0x4D), v is 0x4D0000: k = 0 gives index 19, k = 1 gives 16, then two "=" follow, making
    // "TQ==".
    for (size_t k = 0; k < 4; ++k) out += k <= bytes.size() - i ? abc[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void make_dirs(const std::string& path) { std::filesystem::create_directories(path); }

SpawnVectors::SpawnVectors(const std::string& program, const std::vector<std::string>& args,
                           const RunOptions& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  // Removal comes before the additions, so a name in both unset and env ends up set.
  for (const auto& u : options.unset) env.erase(u);
  for (const auto& [k, v] : options.env) env[k] = v;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  // Pointers are taken only after env_strings is complete: growing the vector moves the strings
  // and would leave earlier pointers dangling. The same holds for argv below.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  argv_strings.push_back(program);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
}

int start(const std::string& program, const std::vector<std::string>& args, const RunOptions& options,
          const std::string& err_file) {
  SpawnVectors v(program, args, options);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (err_file.empty())
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so a relative err_file is opened from the
  // caller's folder, before the child changes to cwd.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.cwd.c_str());
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, v.argv.data(), v.envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? int(pid) : -1;
}

bool wait_until(const std::function<bool()>& pred, int timeout_ms, int poll_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!pred()) {
    // Asks once more at the deadline, since the condition may have come true during the last
    // sleep. pred therefore runs at least once, even with a timeout of 0.
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    usleep(useconds_t(poll_ms) * 1000);
  }
  return true;
}

int wait_exit(int pid, int timeout_ms) {
  int status = 0;
  if (wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms))
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The killed child is still waited for, so that no zombie stays behind.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

RunResult run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  RunResult result;
  SpawnVectors v(program, args, options);
  std::vector<char*>& argv = v.argv;
  std::vector<char*>& envp = v.envp;

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
  // The child must not keep the original pipe ends. Its own copy of the input's write end would
  // keep end of file from ever reaching its standard input.
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
    posix_spawn_file_actions_addclose(&fa, fd);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.cwd.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent gives up the child's ends for the same reason: while it held a write end of an
  // output pipe, read() would never report the end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    result.err = std::string("spawn failed: ") + std::strerror(rc);
    return result;
  }
  // Feed standard input, collect both outputs, until the child closes them.
  signal(SIGPIPE, SIG_IGN);
  size_t fed = 0;
  int in_fd = in_pipe[1];
  if (options.input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // A blocking write of a large input could deadlock: the parent stuck on a full input pipe, the
    // child stuck on a full output pipe that nobody reads.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    // Positions in fds shift as streams close. With standard output finished, standard error takes
    // slot 0 and input slot 1; -1 marks a stream not polled this round.
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) {
      fds[n] = {out_pipe[0], POLLIN, 0};
      out_i = n++;
    }
    if (err_open) {
      fds[n] = {err_pipe[0], POLLIN, 0};
      err_i = n++;
    }
    if (in_fd >= 0) {
      fds[n] = {in_fd, POLLOUT, 0};
      in_i = n++;
    }
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    poll(fds, nfds_t(n), int(left));
    char buf[65536];
    // A hangup is handled like data: read() first returns what is still in the pipe, then 0, which
    // closes the stream.
    if (out_i >= 0 && (fds[out_i].revents & (POLLIN | POLLHUP))) {
      ssize_t r = read(out_pipe[0], buf, sizeof buf);
      if (r <= 0)
        out_open = false;
      else
        result.out.append(buf, size_t(r));
    }
    if (err_i >= 0 && (fds[err_i].revents & (POLLIN | POLLHUP))) {
      ssize_t r = read(err_pipe[0], buf, sizeof buf);
      if (r <= 0)
        err_open = false;
      else
        result.err.append(buf, size_t(r));
    }
    if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = write(in_fd, options.input.data() + fed, options.input.size() - fed);
      if (w > 0) fed += size_t(w);
      // A child may stop reading early. With SIGPIPE ignored, write() then fails and only the
      // feeding ends; output is still collected. Closing the descriptor after the last byte gives
      // the child its end of file.
      if (w < 0 || fed >= options.input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal, including the kill at the timeout, keeps the initial exit code of
  // -1.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

std::string program_path(const std::string& name) {
  std::string p = std::string(BM_BIN_DIR) + "/app/program/" + name;
  if (file_exists(p)) return p;
  p = std::string(BM_BIN_DIR) + "/tools/" + name + "/" + name;
  if (file_exists(p)) return p;
  // The last place is answered without a check, so an unbuilt program shows up as a failed start
  // on this path.
  p = std::string(BM_BIN_DIR) + "/office/" + name;
  return p;
}

std::string copy_program(const std::string& folder) {
  namespace fs = std::filesystem;
  make_dirs(folder);
  std::string built = program_path("brindlemarch");
  std::string copy = folder + "/brindlemarch";
  fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  for (auto& e : fs::directory_iterator(fs::path(built).parent_path())) {
    std::string name = e.path().filename().string();
    // rfind() with position 0 is a prefix test. "brindlemarch-x.so" is copied,
    // "brindlemarch-x.so.1" is not.
    if (name.rfind("brindlemarch-", 0) == 0 && name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
      fs::copy_file(e.path(), folder + "/" + name, fs::copy_options::overwrite_existing);
  }
  return copy;
}

// A fresh home has the file-type registration of the built program in place, so that a
// start with a job runs it (tests of the first start clear it with clear_registration).
FreshHome::FreshHome() : home_(dir_.path()) { seed_registration(home()); }

// dir_ is declared before home_ in the class, so the temporary folder exists when home_ is
// computed from it; swapping the members would break this.
FreshHome::FreshHome(const std::string& name) : home_(dir_ / name) {
  make_dirs(home_);
  seed_registration(home());
}

RunOptions FreshHome::options() const {
  RunOptions o;
  o.env["HOME"] = home();
  o.env["XDG_CONFIG_HOME"] = home() + "/.config";
  o.env["XDG_RUNTIME_DIR"] = home() + "/run";
  // No installation on the machine shows through (its system-wide registration).
  o.env["XDG_CONFIG_DIRS"] = home() + "/etc/xdg";
  o.env["QT_QPA_PLATFORM"] = "offscreen";
  // An office export started by a test never reaches a real office application.
  o.env["BM_SOFFICE"] = home() + "/no office/soffice";
  o.unset = {"DISPLAY", "WAYLAND_DISPLAY", "BM_MSGBOX_ANSWERS"};
  o.cwd = home();
  // The runtime folder must be private to its user, hence 0700. On later calls mkdir() fails
  // because the folder exists, which does no harm.
  mkdir((home() + "/run").c_str(), 0700);
  return o;
}

std::vector<std::string> FreshHome::files(const std::string& folder) const {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code a missing folder gives an empty range instead of an exception.
  for (auto& e : std::filesystem::directory_iterator(data(folder), ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string FreshHome::install_program(const std::string& folder) const {
  std::string program = copy_program(folder);
  seed_registration(home(), program);
  return program;
}

ScopedContext::ScopedContext() {
  // A context left from earlier in the process is released first, so that the directories below
  // are set on a new one.
  app_release();
  app();
  for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, dir_.path());
}

// The body runs before dir_ is destroyed, so the context is released while its folder still
// exists.
ScopedContext::~ScopedContext() { app_release(); }

std::string tool_path(const std::string& name) {
  std::string found = platform::process_find_program(name);
  return found.empty() ? name : found;
}

bool make_locale(const std::string& folder, const std::string& name) {
  if (!have_tool("localedef") || !file_exists("/usr/share/i18n/locales/" + name)) return false;
  RunResult made = run(tool_path("localedef"), {"-i", name, "-f", "UTF-8", folder + "/" + name + ".UTF-8"});
  return made.exit_code == 0;
}

bool have_tool(const std::string& name) {
  // The name is placed between single quotes for the shell, so it must not contain one itself.
  std::string cmd = "command -v '" + name + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

}  // namespace bmtest
