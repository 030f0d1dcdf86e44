// A private CUPS scheduler for tests: started on a free loopback port, stopped at the end.
#include "cupsd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/spool.h"

namespace bmtest {
namespace {

// Runs a real cupsd for tests and prints through it into plain files. The constructor lays out the
// folders, the copying filter and its PPD, then tries to start the scheduler on a port the kernel
// picks. A start counts only once the child both accepts connections and logs that port. After
// that, queues are added with lpadmin, and libcups calls in this process go to the same server.
// The process id and the error text together decide whether the object is usable, so failure paths
// must keep them in step.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// A finished TCP connect is enough here; no request is sent. It shows that some process listens on
// the port, not which one.
bool answers(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// Tries the directories of PATH in order, then the system ones, which an ordinary user's PATH may
// lack. Answers an empty string when nothing executable is found.
std::string find_program(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = path.substr(start, end - start) + "/" + name;
    // An empty PATH entry is skipped instead of standing for the current directory: with "/a::/b"
    // only /a and /b are tried.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// The jobs of the capture queues pass this filter unchanged, so that the queue's file
// holds exactly the bytes of the job (a queue without a filter writes nothing to a file).
const char kCaptureFilter[] = "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n";

// Names the filter once for each accepted document type, at cost 0, so those jobs go straight to
// it without a conversion chain. The filter must be an absolute path. The page entries describe a
// single A4 size, 595 by 842 points.
std::string capture_ppd(const std::string& filter) {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"CAPTURE.PPD\"\n*Manufacturer: \"Test\"\n"
         "*Product: \"(Capture)\"\n*ModelName: \"Capture\"\n*ShortNickName: \"Capture\"\n*NickName: \"Capture\"\n"
         "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n*Throughput: \"1\"\n"
         "*cupsFilter: \"application/vnd.cups-raw 0 " +
         filter + "\"\n*cupsFilter: \"application/pdf 0 " + filter + "\"\n*cupsFilter: \"application/postscript 0 " +
         filter + "\"\n*cupsFilter: \"application/octet-stream 0 " + filter + "\"\n*cupsFilter: \"text/plain 0 " +
         filter + "\"\n*cupsFilter: \"image/png 0 " + filter +
         "\"\n"
         "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n"
         "*DefaultPageRegion: A4\n*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
         "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
}

}  // namespace

PrivateCupsd::PrivateCupsd() {
  // The scheduler's children run as another user: they must reach the folder.
  chmod(dir_.path().c_str(), 0755);
  for (const char* sub : {"spool", "cache", "state", "log", "tmp", "out"}) make_dirs(dir_ / sub);
  chmod((dir_ / "out").c_str(), 0755);
  write_file(dir_ / "capture", kCaptureFilter);
  chmod((dir_ / "capture").c_str(), 0755);
  // The PPD holds the filter's full path inside the temporary folder, so it can only be generated
  // at run time.
  write_file(dir_ / "capture.ppd", capture_ppd(dir_ / "capture"));
  for (int attempt = 0; attempt < 3 && !ok(); ++attempt) {
    // ok() also demands an empty error_, so a message left by a failed attempt would make a later
    // success look like a failure.
    error_.clear();
    if (start()) break;
  }
  // The process-wide server setting is changed only after a successful start; a failed object
  // leaves it alone.
  if (ok()) platform::spool_set_server(server());
}

bool PrivateCupsd::start() {
  std::string cupsd = find_program("cupsd");
  if (cupsd.empty()) {
    error_ = "cupsd is missing";
    return false;
  }
  // Each attempt picks a port anew, so one lost to another program between this call and the
  // scheduler's own bind costs one attempt, not the whole fixture.
  port_ = free_port();
  if (!port_) {
    error_ = "no free port";
    return false;
  }
  const std::string d = dir_.path();
  // The open location and policy let lpadmin and test jobs work without a password prompt. Only
  // the loopback address is listened on, and browsing is off, so the queues are not announced on
  // the network.
  write_file(d + "/cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                    "\nLogLevel debug\nBrowsing No\nBrowseLocalProtocols none\nDefaultAuthType None\n"
                                    "WebInterface No\nPreserveJobHistory No\nMaxJobs 0\nJobRetryLimit 0\n"
                                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                    "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                                    "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                                    "  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n");
  // FileDevice Yes is what permits the file: devices that add_raw_queue() creates. Programs and
  // data still come from the system's CUPS folders; what the scheduler writes goes below the
  // temporary folder.
  std::string files = "ServerRoot " + d + "\nStateDir " + d + "/state\nCacheDir " + d + "/cache\nRequestRoot " + d +
                      "/spool\nTempDir " + d + "/tmp\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                      "/log/access_log\nPageLog " + d +
                      "/log/page_log\nFileDevice Yes\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n";
  // As root the scheduler insists on an unprivileged user for its children.
  if (getuid() == 0) files += "User lp\nGroup lp\nSystemGroup root\n";
  write_file(d + "/cups-files.conf", files);

  // Everything the child needs is made before the fork: it may only exec.
  const std::string conf = d + "/cupsd.conf", files_conf = d + "/cups-files.conf", out_log = d + "/log/stdout";
  // Taken before the fork so that the child can compare it with getppid().
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    error_ = "fork failed";
    return false;
  }
  if (pid == 0) {
    int out = open(out_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    // In a process group of its own the scheduler does not receive a Ctrl-C typed at the test
    // program, and the destructor can stop it in order.
    setpgid(0, 0);
    // A test program that dies without its destructors takes the scheduler with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl() took effect, no signal will ever come. The child then has
    // another parent already, and leaves at once.
    if (getppid() != parent) _exit(127);
    execl(cupsd.c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files_conf.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl() fails. _exit() skips the exit handlers and the buffered output
    // copied from the test program.
    _exit(127);
  }
  pid_ = pid;
  bool ended = false, listening = false;
  wait_until(
      [&] {
        int status = 0;
        // A match also reaps the child, so its id must not be signalled or waited for again; hence
        // pid_ becomes -1 below.
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
        // The port was free a moment ago; whoever answers must be our scheduler, which says
        // so in its own log once it listens.
        if (!ended && answers(port_)) {
          std::string log = file_exists(d + "/log/error_log") ? read_file(d + "/log/error_log") : "";
          listening = log.find("Listening to 127.0.0.1:" + std::to_string(port_) + " ") != std::string::npos;
        }
        return ended || listening;
      },
      10000, 20);
  if (ended) {
    pid_ = -1;
    error_ = "cupsd ended at start: " + read_file(d + "/log/stdout") + error_log();
    return false;
  }
  if (listening) return true;
  error_ = "cupsd does not answer on port " + std::to_string(port_);
  // Killed and reaped before returning, so that the next attempt does not run beside a silent
  // scheduler using the same folders.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return false;
}

PrivateCupsd::~PrivateCupsd() {
  if (pid_ > 0) {
    platform::spool_set_server("");
    kill(pid_, SIGTERM);
    int status = 0;
    // waitpid() answers 0 while the child runs, so both a reaped child and an error end the wait.
    // After five seconds SIGKILL follows. dir_ is destroyed after this body, so the folder
    // outlives the scheduler.
    if (!wait_until([&] { return waitpid(pid_, &status, WNOHANG) != 0; }, 5000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
}

std::string PrivateCupsd::server() const { return "127.0.0.1:" + std::to_string(port_); }

RunOptions PrivateCupsd::options(RunOptions base) const {
  // Replaces a CUPS_SERVER that base already holds.
  base.env["CUPS_SERVER"] = server();
  return base;
}

std::string PrivateCupsd::add_raw_queue(const std::string& name, bool make_default) {
  if (!ok()) return "";
  std::string lpadmin = find_program("lpadmin");
  if (lpadmin.empty()) return "";
  std::string out = dir_ / ("out/" + name + ".prn");
  // The position of -E matters to lpadmin: after -p it enables the queue and lets it accept jobs,
  // while before it would ask for encryption.
  RunResult r = run(lpadmin, {"-p", name, "-E", "-v", "file://" + out, "-P", dir_ / "capture.ppd"}, options());
  if (r.exit_code != 0) return "";
  // A failure here also answers an empty path, although the queue itself has been created by then.
  if (make_default && run(lpadmin, {"-d", name}, options()).exit_code != 0) return "";
  return out;
}

std::string PrivateCupsd::wait_for_output(const std::string& name, size_t min_bytes, int timeout_ms) const {
  std::string out = dir_ / ("out/" + name + ".prn");
  // Size alone could be met by a half-written file, so the queue must be empty as well. The spool
  // is asked only once the file is large enough. The result of the wait is dropped: on a timeout
  // the caller gets what is there.
  wait_until(
      [&] { return file_exists(out) && read_file(out).size() >= min_bytes && platform::spool_pending_jobs(name) == 0; },
      timeout_ms, 20);
  return file_exists(out) ? read_file(out) : "";
}

std::string PrivateCupsd::error_log() const {
  std::string log = dir_ / "log/error_log";
  if (!file_exists(log)) return "";
  std::string text = read_file(log);
  // Only the errors and warnings help a failure message.
  std::string picked;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    // Selects lines by their first character, the level letter of the CUPS log; the extra 1 keeps
    // the line break.
    if (text[pos] == 'E' || text[pos] == 'W') picked += text.substr(pos, end - pos + 1);
    pos = end + 1;
  }
  return picked;
}

}  // namespace bmtest
