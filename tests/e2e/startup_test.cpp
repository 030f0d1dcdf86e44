// Start-up of the real brindlemarch in a fresh home: the data directory, the argument line in
// the program log, the exit status, the main window without a job, crash reports and the
// about box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <sstream>

#include "tests/support/test_support.h"

namespace {
// This text plays two parts in the tests below: run_and_close waits for it by default before it
// asks the program to close, and the job tests require that it is absent from stderr, since a job
// run must not open the main window.
const char* const kWindowShown = "window shown: Brindlemarch";
// "YYMMDD HH.MM.SS:tov :<"
const std::string kLogHead = R"(\d{6} \d{2}\.\d{2}\.\d{2}:tov :<)";

// An exit_code of -1 also covers a failed pipe or spawn and an end by signal. A test that expects
// 0 therefore proves that the program handled SIGTERM and exited by itself.
struct Interactive {
  int exit_code = -1;  // -1: it did not end by itself
  bool saw_text = false;
  std::string err;
};

// Runs the program until `text` appears on its stderr, then sends SIGTERM (as a user closing
// the window would) and waits for it to end. A program that does not end in time is killed.
Interactive run_and_close(const std::vector<std::string>& args, bmtest::RunOptions options,
                          const std::string& text = kWindowShown, int timeout_ms = 20000) {
  Interactive result;
  // Set before SpawnVectors is built, because the child's environment is made from these options.
  options.env["BM_TEST_EVENTS"] = "1";
  bmtest::SpawnVectors v(bmtest::program_path("brindlemarch"), args, options);

  int err_pipe[2];
  if (pipe(err_pipe) != 0) return result;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // The duplicate on descriptor 2 has to be made before the two pipe descriptors are closed; the
  // actions run in the child in the order they were added.
  posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&fa, err_pipe[0]);
  posix_spawn_file_actions_addclose(&fa, err_pipe[1]);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.cwd.c_str());
  pid_t pid;
  // posix_spawn returns the error number instead of setting errno, so rc is what strerror gets
  // below.
  int rc = posix_spawn(&pid, v.argv[0], &fa, nullptr, v.argv.data(), v.envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // The parent must give up its own write end: while it holds one, read never reports end of file,
  // even after the child has ended.
  close(err_pipe[1]);
  if (rc != 0) {
    close(err_pipe[0]);
    result.err = std::string("spawn failed: ") + std::strerror(rc);
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool killed = false;
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    pollfd p{err_pipe[0], POLLIN, 0};
    poll(&p, 1, int(left));
    char buf[4096];
    ssize_t n = read(err_pipe[0], buf, sizeof buf);
    // End of file comes when the last holder of the write end is gone. The loop goes on after
    // SIGTERM until then, so err also holds what the program writes while it closes.
    if (n <= 0) break;
    result.err.append(buf, size_t(n));
    // The search covers all output so far, not just this block, because the text can be split
    // between two reads, such as "window sh" and "own: Brindlemarch". saw_text keeps the signal
    // from being sent twice.
    if (!result.saw_text && result.err.find(text) != std::string::npos) {
      result.saw_text = true;
      kill(pid, SIGTERM);
    }
  }
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // waitpid reaps the child in either case, but a status counts only if the program exited and was
  // not killed above.
  if (!killed && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

// Splits at LF only: a CR stays at the end of its line, and a final LF adds no empty line.
// "a\r\nb\n" gives "a\r" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The pattern must match a whole line, not a part of it, so text before or after the expected
// entry makes it fail.
bool has_line(const std::string& text, const std::string& pattern) {
  std::regex re(pattern);
  for (const auto& l : lines_of(text))
    if (std::regex_match(l, re)) return true;
  return false;
}

bool is_folder(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

TEST(Startup, JobStartMakesDataDirAndLogsTheArgumentLine) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
  };
  const Case cases[] = {
      {"offscreen", {}},
      // A platform plugin that needs a display must not stop a job started without one.
      {"no display for xcb", {{"QT_QPA_PLATFORM", "xcb"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bmtest::FreshHome home;
    bmtest::RunOptions o = home.options();
    // The case's variables go in last and so replace the defaults of the fresh home.
    for (const auto& [k, v] : c.env) o.env[k] = v;
    bmtest::RunResult r = bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"job.xml\" -wid=\"W1\""}, o);
    ASSERT_FALSE(r.timed_out) << r.err;
    EXPECT_EQ(r.exit_code, 1) << "job.xml cannot be opened\n" << r.err;
    EXPECT_EQ(r.err.find(kWindowShown), std::string::npos);
    EXPECT_TRUE(is_folder(home.data_dir()));
    std::string log = bmtest::read_file(home.data("plog.txt"));
    // The log holds the argument without its leading "-a", between "<" and ">"; kLogHead already
    // supplies the "<".
    EXPECT_TRUE(has_line(log, kLogHead + R"(-file="job.xml" -wid="W1">)")) << log;
  }
}

TEST(Startup, OverlongCommandLineAndTrailingOptionDoNoHarm) {
  bmtest::FreshHome home;
  // The argument is 625 characters long, well past the limit of 511. The last option, -wpdfsleep,
  // is passed without its value on purpose.
  std::string job = "-a-file=\"job.xml\" -wid=\"" + std::string(600, 'W') + "\"";
  bmtest::RunResult r =
      bmtest::run(bmtest::program_path("brindlemarch"), {job, "-wpdfretry", "3", "-wpdfsleep"}, home.options());
  ASSERT_FALSE(r.timed_out) << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
  // The "-a" argument is cut at 511 characters, the log line too (and loses its ">").
  std::string log = bmtest::read_file(home.data("plog.txt"));
  bool found = false;
  for (const auto& l : lines_of(log)) {
    if (l.find("-file=\"job.xml\"") == std::string::npos) continue;
    found = true;
    // The 511 include the log head: 22 characters of head and 22 up to the opening quote of the
    // wid leave room for 467 of the 600 W's. Neither the closing quote nor the ">" fits, so the
    // pattern ends in W+.
    EXPECT_EQ(l.size(), 511u);
    EXPECT_TRUE(std::regex_match(l, std::regex(kLogHead + R"(-file="job.xml" -wid="W+)"))) << l;
  }
  // Without this check a log that lacks the entry would pass, as the loop would test nothing.
  EXPECT_TRUE(found) << log;
}

TEST(Startup, NoArgumentsOpensTheMainWindowAndEndsWithZero) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"no arguments", {}},
      {"a job without file or data file", {"-a-wid=\"W1\""}},
      {"only other options", {"-wpdfsleep", "100", "-x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bmtest::FreshHome home;
    Interactive r = run_and_close(c.args, home.options());
    EXPECT_TRUE(r.saw_text) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(is_folder(home.data_dir()));
  }
}

TEST(Startup, AboutBoxHeadless) {
  bmtest::FreshHome home;
  Interactive r = run_and_close({"-v"}, home.options());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The brackets are escaped because the text serves as a regular expression twice: searched for
  // anywhere in stderr, then matched as a full log line between "<" and ">".
  const std::string about = R"(message box \[Brindlemarch\] Brindlemarch [^\n]+ [^\n]+ version 20140814 -> ok)";
  EXPECT_TRUE(std::regex_search(r.err, std::regex(about))) << r.err;
  std::string log = bmtest::read_file(home.data("plog.txt"));
  EXPECT_TRUE(has_line(log, kLogHead + about + ">")) << log;
}

TEST(Startup, CrashWritesDumpInTheCurrentFolder) {
  struct Case {
    const char* trigger;
    std::string code_line;  // the "Exception code" line
  };
  const Case cases[] = {
      {"segv", R"(    Exception code: C0000005 ACCESS_VIOLATION)"},
      {"fpe", R"(    Exception code: C0000094 INT_DIVIDE_BY_ZERO)"},
      {"fatal", R"(    Exception code: E01007D2 Internal exception)"},
  };
  // A time without a year, its day padded with a blank, such as "Mon Jan  5 07:08:09".
  const std::string when = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d{2}:\d{2}:\d{2})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trigger);
    bmtest::FreshHome home;
    bmtest::RunOptions o = home.options();
    o.env["BM_TEST_CRASH"] = c.trigger;
    bmtest::RunResult r = bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"job.xml\""}, o);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string dump = bmtest::read_file(home.home() + "/dump.txt");
    std::vector<std::string> l = lines_of(dump);
    // Guards the fixed indexes 0 to 7 used below.
    ASSERT_GE(l.size(), 12u) << dump;
    for (auto& s : l) {
      // A blank line of the dump still holds its CR here, so an empty string means a bare LF. Once
      // the CR is removed, blank lines compare equal to "".
      ASSERT_FALSE(s.empty()) << dump;
      ASSERT_EQ(s.back(), '\r') << "every line ends with CR LF";
      s.pop_back();
    }
    EXPECT_EQ(l[0], "+-------------------start of dump----------------------------+");
    EXPECT_TRUE(std::regex_match(l[1], std::regex(when))) << l[1];
    EXPECT_TRUE(std::regex_match(l[2], std::regex(c.code_line))) << l[2];
    // Eight to sixteen digits admit both 32-bit and 64-bit addresses, as [RE]AX does for the
    // register name.
    EXPECT_TRUE(std::regex_match(l[3], std::regex(R"(        at address: [0-9A-F]{8,16} [0-9A-F]{4}:[0-9A-F]{8,16})")))
        << l[3];
    EXPECT_TRUE(std::regex_match(l[4], std::regex(R"(         in module: .*brindlemarch)"))) << l[4];
    EXPECT_EQ(l[5], "");
    EXPECT_EQ(l[6], "Call stack:");
    EXPECT_EQ(l[7], "Address   Frame     Logical addr  Module");
    // The call stack has no fixed length, so what follows it is found by its marker line and
    // checked relative to that.
    auto end = std::find(l.begin(), l.end(), "+---------------------end of dump----------------------------+");
    ASSERT_NE(end, l.end()) << dump;
    auto regs = std::find(l.begin(), l.end(), "Registers:");
    ASSERT_NE(regs, l.end()) << dump;
    EXPECT_TRUE(std::regex_match(*(regs + 1), std::regex(R"([RE]AX:[0-9A-F]{8,16})"))) << *(regs + 1);
    EXPECT_TRUE(std::regex_match(*(end - 1), std::regex(when)));
    EXPECT_EQ(*(end - 2), "");
    // Only the fatal error adds lines after the end marker; for the two signals the marker must be
    // the last line.
    if (std::string(c.trigger) == "fatal") {
      EXPECT_EQ(*(end + 1), "2) test");
      EXPECT_EQ(*(end + 2), "3) requested fatal error");
      EXPECT_NE(r.err.find("An error occured in Brindlemarch (see dump.txt)"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(end + 1, l.end());
      EXPECT_NE(r.err.find("fatal"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(bmtest::file_exists(home.data("dump.txt")));
  }
}

TEST(Startup, WarningGoesToLogTxtAndTheProgramGoesOn) {
  bmtest::FreshHome home;
  bmtest::RunOptions o = home.options();
  o.env["BM_TEST_CRASH"] = "warning";
  Interactive r = run_and_close({"-a-wid=\"W1\""}, o);
  EXPECT_TRUE(r.saw_text) << r.err;  // it carried on to the setup window
  EXPECT_EQ(r.exit_code, 0);
  std::string log = bmtest::read_file(home.home() + "/log.txt");
  // The match spans the whole file, so a second warning or any other text in log.txt fails the
  // test.
  EXPECT_TRUE(std::regex_match(
      log, std::regex(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d{2}:\d{2}:\d{2} / E0070069 /one/two/three/\r\n)")))
      << log;
  EXPECT_FALSE(bmtest::file_exists(home.home() + "/dump.txt"));
}

TEST(Startup, ExitStatusIsTheJobResultModulo256) {
  struct Case {
    const char* what;
    const char* job;  // nullptr: no job file
    // An exit status keeps only the low eight bits of the result: 1009 is 3 * 256 + 241, so the
    // shell sees 241, while 0 and 1 stay as they are.
    int status;
  };
  const Case cases[] = {
      {"job ran", "<liveprint></liveprint>", 0},
      {"job file cannot be opened (1)", nullptr, 1},
      {"syntax error (1009)", "not a job document", 1009 % 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bmtest::FreshHome home;
    // A blank inside the quoted value.
    std::string job = home.home() + "/in box/job.brindlemarch";
    // The folder is made even when no job is written, so that case fails on the missing file
    // alone.
    bmtest::make_dirs(home.home() + "/in box");
    if (c.job) bmtest::write_file(job, c.job);
    bmtest::RunResult r =
        bmtest::run(bmtest::program_path("brindlemarch"), {"-a-file=\"" + job + "\" -wid=\"W1\""}, home.options());
    ASSERT_FALSE(r.timed_out) << r.err;
    EXPECT_EQ(r.exit_code, c.status) << r.err;
    EXPECT_EQ(r.err.find(kWindowShown), std::string::npos);
  }
}
