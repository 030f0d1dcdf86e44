// Helpers of the document-job end-to-end tests: an installation in a fresh home, job
// documents with Base64 payloads, a recording stand-in program, a start whose window is
// closed as a user would.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/test_support.h"


namespace docs {

using bmtest::Row;

// A configuration table of the home's data directory (bmtest::install_table).
inline void table(const bmtest::FreshHome& home, const std::string& name, const std::vector<Row>& rows) {
  bmtest::install_table(home.data_dir(), name, rows);
}

// One user (the default user) on workstation W1 whose "F" medium is printer PR on paper A4.
inline void install(const bmtest::FreshHome& home, const Row& printer) {
  table(home, "users", {{{"ID", ""}, {"WORKST", "W1"}}});
  table(home, "wkst", {{{"ID", "W1"}, {"OT1", "F"}, {"PR1", printer.at("NAME")}, {"PP1", "A4"}}});
  table(home, "printer", {printer});
  table(home, "paper",
        {{{"NAME", "A4"}, {"TYPE", "F"}, {"PRINTER", printer.at("NAME")}, {"FONT", "STD"}, {"MM", "1"}}});
}

// A job document with one element (pdf or generic) carrying payload.
inline std::string job(const std::string& element, const std::string& attributes, const std::string& payload) {
  std::string b = bmtest::base64(payload);
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<liveprint>\n<printjob>\n<" + element + " " + attributes +
         " length=\"" + std::to_string(b.size()) + "\">" + b + "</" + element + ">\n</printjob>\n</liveprint>\n";
}

// A stand-in program that appends its arguments as one line "[a][b]..." to the file out.
inline void recorder(const std::string& path, const std::string& out) {
  bmtest::write_file(
      // One write per call: copies started at once must not interleave their lines.
      path, "#!/bin/sh\nline=''\nfor a in \"$@\"; do line=\"$line[$a]\"; done\nprintf '%s\\n' \"$line\" >> '" + out + "'\n");
  chmod(path.c_str(), 0755);
}

inline std::string wait_lines(const std::string& path, size_t lines, int timeout_ms = 5000) {
  std::string text;
  bmtest::wait_until(
      [&] {
        text = bmtest::file_exists(path) ? bmtest::read_file(path) : "";
        return size_t(std::count(text.begin(), text.end(), '\n')) >= lines;
      },
      timeout_ms, 20);
  return text;
}

// Runs program until "window shown: Brindlemarch" is on its standard error, then asks it to
// end as a closed window would; the exit status, or -1 when no window came.
inline int run_until_window(const std::string& program, const std::vector<std::string>& args,
                            bmtest::RunOptions options, const std::string& err_file) {
  options.env["BM_TEST_EVENTS"] = "1";
  int pid = bmtest::start(program, args, options, err_file);
  if (pid < 0) return -1;
  bool shown = false, ended = false;
  bmtest::wait_until(
      [&] {
        shown = bmtest::read_file(err_file).find("window shown: Brindlemarch") != std::string::npos;
        int status;
        ended = !shown && waitpid(pid, &status, WNOHANG) == pid;
        return shown || ended;
      },
      20000, 20);
  if (ended) return -1;
  kill(pid, shown ? SIGTERM : SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return shown && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace docs
