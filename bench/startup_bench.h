// What the job benchmarks share: the label installation in a fresh home (a user whose
// workstation sends label code to a ZPL printer writing into a file), job documents, and runs
// of the real brindlemarch measured from start to exit with their peak memory.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/test_support.h"

namespace bmbench {

struct RunMeasure {
  int exit_code = -1;
  double seconds = 0;
  double cpu_seconds = 0;  // the child's user and system time
  long peak_kb = 0;        // the child's peak resident set
};

// Starts a program with the options' environment changes and folder, its output to
// /dev/null, and waits for its end: exit code, wall and processor time, peak memory.
inline RunMeasure spawn_measured(const std::string& program, const std::vector<std::string>& args,
                                 const bmtest::RunOptions& options) {
  bmtest::SpawnVectors v(program, args, options);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.cwd.c_str());
  RunMeasure m;
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawn(&pid, v.argv[0], &fa, nullptr, v.argv.data(), v.envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  m.peak_kb = usage.ru_maxrss;
  m.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return m;
}

class Installation {
 public:
  // Without the reply queue ("replyq.t" missing), a job records no pending replies.
  explicit Installation(bool reply_queue = true) {
    bmtest::LabelInstallation labels;
    labels.output = output();
    labels.reply_description = reply_queue;
    bmtest::install_labels(home_.data_dir(), labels);
    options_ = home_.options();
  }

  const bmtest::FreshHome& home() const { return home_; }
  // Empties the reply queue, so that a run starts from the same queue each time.
  void empty_reply_queue() const { bmtest::write_file(home_.data("replyq.tab.xml"), bmtest::table_xml("replyq", {})); }
  std::string output() const { return home_.home() + "/zeb.out"; }
  std::string job_path(const std::string& name) const { return home_.home() + "/" + name; }

  // Starts brindlemarch with the job (as the shell's open verb does) and waits for its end.
  RunMeasure run(const std::string& job) const { return spawn({"-a-file=\"" + job + "\" -wid=\"W1\""}); }

  RunMeasure spawn(const std::vector<std::string>& args, const std::string& program = {}) const {
    return spawn_measured(program.empty() ? bmtest::program_path("brindlemarch") : program, args, options_);
  }

 private:
  bmtest::FreshHome home_;
  bmtest::RunOptions options_;
};

// A job document around the printjob body.
inline std::string job_document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<liveprint>\n<printjob>\n" + body +
         "</printjob>\n</liveprint>\n";
}

inline std::string one_label_job() {
  return job_document(
      "<codeoutput name=\"label\" user=\"bob\" language=\"ZPL\">\n"
      "<code name=\"label\" language=\"ZPL\">^XA^FO50,50^A0N,40,40^FDBrindlemarch^FS^XZ</code>\n"
      "</codeoutput>\n");
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace bmbench
