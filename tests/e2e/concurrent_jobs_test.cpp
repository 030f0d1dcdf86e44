// Several starts of the real brindlemarch at once on one data directory, as a server that sends
// many jobs (or a user who clicks twice) makes them: every label goes out once and whole, every
// reply id reaches the reply queue, a table another process saves keeps both sides' records,
// and a job killed at any moment leaves a queue that holds every entry whose label went out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/docs_support.h"
#include "tests/support/registration_seed.h"

namespace {

std::string field_row(const std::string& name, int id, int len) {
  return "<record><NAME>" + name + "</NAME><IDNO>" + std::to_string(id) + "</IDNO><TYPE>C</TYPE><LEN>" +
         std::to_string(len) + "</LEN><LABEL>" + name + "</LABEL></record>";
}

// A template job of n records for user bob, each with its own reply id "<job>-<n>".
std::string reply_id_job(const std::string& job, int n) {
  std::string s = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<liveprint>\n<printjob>\n<vtable name=\"data\">"
                  "<tabledesc name=\"d\" fieldcount=\"2\" labelsize=\"15\">" +
                  field_row("vuser", 1, 10) + field_row("reply_id", 2, 20) +
                  "</tabledesc><tabledata name=\"data\" recordcount=\"" + std::to_string(n) + "\">";
  for (int i = 1; i <= n; ++i)
    s += "<record><vuser>bob</vuser><reply_id>" + job + "-" + std::to_string(i) + "</reply_id></record>";
  s += "</tabledata></vtable>\n<codetemplate name=\"t\" language=\"ZPL\" count=\"1\"><vformcode name=\"t\" "
       "formtype=\"T\">^XA\n^FO10,10^FD[$reply_id]^FS\n^FO10,60^FDsecond line of [$reply_id]^FS\n^XZ\n"
       "</vformcode></codetemplate>\n</printjob>\n</liveprint>\n";
  return s;
}

// The labels of a printer file: each "^XA ... ^XZ" in turn; false when a label is cut or
// another one begins inside it.
bool labels_of(const std::string& out, std::vector<std::string>& ids) {
  size_t pos = 0;
  while (pos < out.size()) {
    if (out.compare(pos, 3, "^XA") != 0) return false;
    size_t end = out.find("^XZ\n", pos);
    if (end == std::string::npos) return false;
    std::string label = out.substr(pos, end + 4 - pos);
    if (label.find("^XA", 3) != std::string::npos) return false;
    size_t a = label.find("^FD") + 3;
    std::string id = label.substr(a, label.find("^FS", a) - a);
    if (label.find("^FDsecond line of " + id + "^FS") == std::string::npos) return false;
    ids.push_back(id);
    pos = end + 4;
  }
  return true;
}

class ConcurrentJobs : public testing::Test {
 protected:
  void SetUp() override {
    docs::table(home_, "users", {{{"ID", "bob"}, {"WORKST", "W1"}}, {{"ID", ""}, {"WORKST", "W1"}}});
    docs::table(home_, "wkst", {{{"ID", "W1"}, {"OT1", "T"}, {"PR1", "ZEB"}, {"PP1", "LAB"}}});
    docs::table(home_, "printer",
                {{{"NAME", "ZEB"}, {"TYPE", "1"}, {"PRTYPE", "4"}, {"PASSTHRU", "1"}, {"FILTER", "1"},
                  {"FILEMODE", "1"}, {"FONT", "STD"}, {"UNIT", printed()}}});
    docs::table(home_, "paper", {{{"NAME", "LAB"}, {"TYPE", "T"}, {"MM", "1"}, {"COLS", "100"}}});
    docs::table(home_, "replyq", {});
    docs::table(home_, "tovprop", {});
  }
  std::string printed() const { return home_.home() + "/zeb.out"; }

  int start_job(const std::string& name, const std::string& document) {
    std::string path = home_.home() + "/" + name + ".brindlemarch";
    bmtest::write_file(path, document);
    return bmtest::start(bmtest::program_path("brindlemarch"), {"-a-file=\"" + path + "\" -wid=\"W1\""},
                         home_.options());
  }

  // The reply ids of the queue, read as bmtool shows it (journals left behind folded in).
  std::multiset<std::string> queue_ids() {
    bmtest::RunResult r = bmtest::run(bmtest::program_path("bmtool"), {"table", "dump", "replyq.t"}, home_.options());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::multiset<std::string> ids;
    size_t pos = r.out.find('\n') + 1;  // the field names
    while (pos < r.out.size()) {
      size_t end = r.out.find('\n', pos);
      std::string line = r.out.substr(pos, end - pos);
      size_t tab = line.find('\t');
      ids.insert(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
      pos = end + 1;
    }
    return ids;
  }

  void run_together(int jobs, int records, bool with_table_saver) {
    std::vector<int> started;
    for (int j = 0; j < jobs; ++j) started.push_back(start_job("J" + std::to_string(j), reply_id_job("J" + std::to_string(j), records)));
    // One more process saves a configuration table again and again meanwhile.
    int saved = 0;
    if (with_table_saver) {
      for (int i = 0; i < 40; ++i) {
        bmtest::RunResult r = bmtest::run(bmtest::program_path("bmtool"),
                                          {"table", "append", "paper.t", "NAME=P" + std::to_string(i), "TYPE=F"},
                                          home_.options());
        EXPECT_EQ(r.exit_code, 0) << r.err;
        saved += r.exit_code == 0;
      }
    }
    for (int pid : started) EXPECT_EQ(bmtest::wait_exit(pid, 60000), 0) << "a job failed or hung";

    std::vector<std::string> ids;
    ASSERT_TRUE(labels_of(bmtest::read_file(printed()), ids)) << "a label is cut or interleaved";
    std::multiset<std::string> got(ids.begin(), ids.end()), want;
    for (int j = 0; j < jobs; ++j)
      for (int i = 1; i <= records; ++i) want.insert("J" + std::to_string(j) + "-" + std::to_string(i));
    EXPECT_EQ(got, want) << "every label once";
    EXPECT_EQ(queue_ids(), want) << "every reply id in the queue";
    if (with_table_saver) {
      bmtest::RunResult papers = bmtest::run(bmtest::program_path("bmtool"), {"table", "dump", "paper.t"}, home_.options());
      EXPECT_EQ(std::count(papers.out.begin(), papers.out.end(), '\n'), 1 + 1 + saved) << papers.out;
    }
  }

  bmtest::FreshHome home_;
};

TEST_F(ConcurrentJobs, SixteenJobsAtOnce) { run_together(16, 100, false); }

TEST_F(ConcurrentJobs, ThirtyTwoJobsAtOnceWhileATableIsSaved) { run_together(32, 100, true); }

// A long reply-id job killed at random moments: the queue still reads, and every label that
// reached the printer has its entry.
TEST_F(ConcurrentJobs, AJobKilledAtAnyMomentLosesNoEntry) {
  const std::string document = reply_id_job("K", 10000);
  std::mt19937 random(20261218);
  std::set<std::string> printed_ids;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    int pid = start_job("K", document);
    usleep(useconds_t(20000 + random() % 200000));  // a moment somewhere inside the job
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::string out = bmtest::read_file(printed());
    // A label cut by the kill is no label that went out.
    for (size_t at = out.find("^FDK-"); at != std::string::npos; at = out.find("^FDK-", at + 1)) {
      size_t end = out.find("^FS", at);
      size_t close = out.find("^XZ", at);
      if (end == std::string::npos || close == std::string::npos) break;
      printed_ids.insert(out.substr(at + 3, end - at - 3));
    }
  }
  ASSERT_FALSE(printed_ids.empty());
  std::multiset<std::string> queue = queue_ids();
  for (const std::string& id : printed_ids) EXPECT_EQ(queue.count(id), 1u) << id;
  // Nothing of a journal is left once the queue was read.
  for (auto& e : std::filesystem::directory_iterator(home_.data_dir()))
    EXPECT_NE(e.path().extension(), ".jrn") << e.path();
}

// A job that finds the label printer's port held by another job waits for it, at most
// DeviceWaitSeconds, and then gives up with its log line, writing nothing; once the port is
// free the same job prints.
TEST_F(ConcurrentJobs, APortHeldByAnotherJobIsWaitedForWithinItsBound) {
  std::string folder = home_.home() + "/program";
  std::string program = bmtest::copy_program(folder);
  bmtest::write_file(folder + "/brindlemarch.conf", "DeviceWaitSeconds=1\n");
  bmtest::seed_registration(home_.home(), program);
  bmtest::write_file(printed(), "");
  const std::string job = home_.home() + "/one.brindlemarch";
  bmtest::write_file(job, reply_id_job("P", 1));
  const std::vector<std::string> args = {"-a-file=\"" + job + "\" -wid=\"W1\""};

  int holder = open(printed().c_str(), O_WRONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  bmtest::RunResult held = bmtest::run(program, args, home_.options());
  EXPECT_NE(held.exit_code, 0);
  EXPECT_NE(bmtest::read_file(home_.data("plog.txt")).find(printed() + " is in use by another job"),
            std::string::npos);
  EXPECT_EQ(bmtest::read_file(printed()), "");

  close(holder);
  bmtest::RunResult free = bmtest::run(program, args, home_.options());
  EXPECT_EQ(free.exit_code, 0);
  std::vector<std::string> ids;
  ASSERT_TRUE(labels_of(bmtest::read_file(printed()), ids));
  EXPECT_EQ(ids, std::vector<std::string>{"P-1"});
}

}  // namespace
