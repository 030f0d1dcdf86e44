// Processes on POSIX: posix_spawnp with an argument vector, waitpid and kill(pid, 0).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/process.h"

// Starts programs and follows them by process id, and turns command texts into argument lists. An
// ended child stays in the process table until waitpid collects it; a waiting start, the alive
// check and the timed wait each do that, and the exit status is dropped. For command texts, one
// helper splits the text and records where each byte stood, another finds the placeholder keys in
// the unsplit text, and filling matches the two by position.
extern char** environ;

namespace platform {

bool process_start(const std::vector<std::string>& argv, int mode, int* pid) {
  if (pid) *pid = 0;
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  // The pointers lead into argv's own strings, so argv must stay unchanged until the spawn
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The wait threshold 20 is a multiple of 4, so adding it leaves the show bits alone: 23 & 3 is
  // 3, hidden and waited for.
  if ((mode & 3) == int(ShowMode::kShowHidden)) {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  // The started program lives on by itself: it gets a session of its own, so that the
  // end of our process group does not end it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  int rc = posix_spawnp(&child, args[0], &fa, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  if (pid) *pid = int(child);
  // In a waiting mode the child is already collected on return, so the id in *pid no longer names
  // a running process.
  if (mode >= kStartWait) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return true;
}

bool process_alive(int pid) {
  // For waitpid and kill, zero and negative ids mean groups or any child, so they must not get
  // through.
  if (pid <= 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
  if (r == pid_t(pid)) return false;  // our child, ended just now
  if (r == 0) return true;            // our child, still running
  // Reached when waitpid fails, as for a process that is not our child. EPERM still proves that
  // the process exists.
  if (kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
  // Someone else's ended child stays in the table until its parent reaps it.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (std::getline(stat, line)) {
    // The name in parentheses may itself hold ")", so the last one counts: in "42 (a) b) Z 1" the
    // state is two bytes after it.
    size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return false;
  }
  return true;
}

bool process_wait(int pid, int timeout_ms) {
  for (int waited = 0;; waited += 10) {
    int status = 0;
    pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
    // ECHILD counts as ended, since an earlier call may have collected the child.
    if (r == pid_t(pid) || (r < 0 && errno == ECHILD)) return true;
    // Tested after the check, so a timeout of 0 still looks once; 25 gives up after three sleeps
    // of 10 ms.
    if (waited >= timeout_ms) return false;
    struct timespec ts = {0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

namespace {
// A piece of a split command: its text and, for each byte, where it came from in the
// command text (so that placeholders are found by their position in the original).
struct Piece {
  std::string text;
  std::vector<size_t> origin;
};

// Quotes are dropped but do not end a piece: a"b c"d gives the one piece "ab cd" with origins 0,
// 2, 3, 4, 6. A pair of quotes alone gives an empty piece, and an unclosed quote runs to the end.
std::vector<Piece> split_pieces(const std::string& command) {
  std::vector<Piece> pieces;
  size_t i = 0, n = command.size();
  while (i < n) {
    while (i < n && (command[i] == ' ' || command[i] == '\t' || command[i] == '\r' || command[i] == '\n')) ++i;
    if (i >= n) break;
    Piece p;
    char quote = 0;
    for (; i < n; ++i) {
      char c = command[i];
      if (quote) {
        if (c == quote)
          quote = 0;
        else
          p.text += c, p.origin.push_back(i);
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      p.text += c;
      p.origin.push_back(i);
    }
    pieces.push_back(std::move(p));
  }
  return pieces;
}

// Positions in text of the first occurrence of each key, and which key.
struct Hit {
  size_t at;
  size_t length;
  const std::string* value;
};

// On overlap the key listed earlier wins: with "%1" before "%12", the text "%12" yields just the
// hit for "%1". A repeated key is dropped the same way. The hits point into values, which must
// outlive them.
std::vector<Hit> first_hits(const std::string& text, const std::vector<Placeholder>& values) {
  std::vector<Hit> hits;
  for (const Placeholder& p : values) {
    if (p.key.empty()) continue;
    size_t at = text.find(p.key);
    if (at == std::string::npos) continue;
    bool overlaps = false;
    for (const Hit& h : hits)
      if (at < h.at + h.length && h.at < at + p.key.size()) overlaps = true;
    if (!overlaps) hits.push_back({at, p.key.size(), &p.value});
  }
  return hits;
}
}  // namespace

std::vector<std::string> command_split(const std::string& command) {
  std::vector<std::string> out;
  for (Piece& p : split_pieces(command)) out.push_back(std::move(p.text));
  return out;
}

std::string command_fill(const std::string& text, const std::vector<Placeholder>& values) {
  std::vector<Hit> hits = first_hits(text, values);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const Hit* hit = nullptr;
    for (const Hit& h : hits)
      if (h.at == i) hit = &h;
    if (hit) {
      out += *hit->value;
      i += hit->length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::vector<std::string> command_arguments(const std::string& command, const std::vector<Placeholder>& values) {
  std::vector<Hit> hits = first_hits(command, values);
  std::vector<std::string> out;
  for (const Piece& p : split_pieces(command)) {
    std::string arg;
    for (size_t k = 0; k < p.text.size();) {
      const Hit* hit = nullptr;
      for (const Hit& h : hits) {
        // The whole key must lie inside this argument, unbroken by quotes.
        if (p.origin[k] != h.at || k + h.length > p.text.size()) continue;
        // Origins rise strictly within a piece, so a matching last byte proves the bytes between
        // are contiguous. In v "%1" the key is at 3 and the piece has origins 3 and 4, which fits
        // 3 + 2 - 1.
        if (p.origin[k + h.length - 1] == h.at + h.length - 1) hit = &h;
      }
      if (hit) {
        arg += *hit->value;
        k += hit->length;
      } else {
        arg += p.text[k++];
      }
    }
    out.push_back(std::move(arg));
  }
  return out;
}

std::string process_find_program(const std::string& name) {
  auto executable = [](const std::string& path) {
    struct stat st;
    // Folders can carry the execute bit too, hence the test for a regular file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With <= a trailing colon still yields its empty entry, which stands for the current folder.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string folder = all.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (executable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

bool process_is_self(const std::string& program) {
  std::string file = process_find_program(program);
  struct stat a, b;
  // Device and inode together identify a file, so a link to the running program also matches.
  return !file.empty() && stat(file.c_str(), &a) == 0 && stat("/proc/self/exe", &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace platform
