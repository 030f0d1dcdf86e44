// PDF printing through the "lp" command, for when the print server cannot be reached
// through the library (the command may still reach it, or a spooler of its own).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "platform/pdfprint.h"

extern char** environ;

namespace platform {
namespace {

// What lp wrote, in one line, at most a few hundred characters for the log.
std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > 300) text.resize(300);
  return text;
}

}  // namespace

PdfPrintResult pdf_print_lp(const std::string& file, const std::string& printer, int copies, bool fit_to_page,
                            std::string* message, int timeout_ms) {
  message->clear();
  std::vector<std::string> args = {"lp"};
  if (!printer.empty()) args.insert(args.end(), {"-d", printer});
  args.insert(args.end(), {"-n", std::to_string(copies < 1 ? 1 : copies)});
  if (fit_to_page) args.insert(args.end(), {"-o", "fit-to-page"});
  args.insert(args.end(), {"-t", file.substr(file.rfind('/') + 1), "--", file});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return PdfPrintResult::kPdfRefused;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "lp", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return PdfPrintResult::kPdfNoProgram;
  }

  // Read what it says until it ends or the time is up.
  std::string said;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool open_pipe = true;
  while (open_pipe) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p = {out[0], POLLIN, 0};
    int n = poll(&p, 1, int(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    char buf[512];
    ssize_t got = read(out[0], buf, sizeof buf);
    if (got > 0 && said.size() < 4096) said.append(buf, size_t(got));
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) open_pipe = false;
  }
  close(out[0]);
  // Its output has ended; the program itself ends a moment later.
  int status = 0;
  pid_t r;
  for (;;) {
    r = waitpid(pid, &status, WNOHANG);
    if (r != 0 && !(r < 0 && errno == EINTR)) break;
    if (r == 0 && std::chrono::steady_clock::now() >= until) break;
    usleep(5000);
  }
  if (r == 0) {
    // Still running after the time given: it gets no more.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    *message = "lp did not finish within " + std::to_string(timeout_ms / 1000) + " s";
    return PdfPrintResult::kPdfRefused;
  }
  *message = one_line(said);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return PdfPrintResult::kPdfPrinted;
  if (message->empty())
    message->assign("lp ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  return PdfPrintResult::kPdfRefused;
}

}  // namespace platform
