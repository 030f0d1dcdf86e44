// Opening and saving ".tab" tables: both line ends byte for byte, the registry by path,
// the save retry on a lock held by another process, and saves that fail or are killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "app/context.h"
#include "platform/files.h"
#include "store/table_object.h"
#include "store/table_xml.h"
#include "store/vfh.h"
#include "tests/store/store_test_util.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;

using bmtest::read_file;
using bmtest::write_file;

namespace {
// Checks opening and saving against real files in a test directory. Each test writes the
// description users.t, mostly with a data file built by record, opens the table, changes it in
// memory, saves, and compares the files byte for byte. Saves that cannot finish must leave the old
// file as it was; a child process holding the lock, a file size limit or a kill brings that about.
std::string users_t() { return read_file(std::string(BM_TEST_DATA) + "/store/users.t"); }

// One record of users.t: ID 8, WORKST 8, INFO 20, USE 1 byte, COUNT 2 bytes.
std::string record(const std::string& id, const std::string& wk, const std::string& info, char use, uint16_t count) {
  std::string r = id;
  r.resize(8, ' ');
  std::string w = wk;
  w.resize(8, ' ');
  std::string i = info;
  i.resize(20, ' ');
  // COUNT goes low byte first: 258 is 0x0102 and becomes 02 01. use is the raw byte 0 or 1, not a
  // digit, so a record can hold zero bytes.
  return r + w + i + std::string(1, use) + char(count & 0xFF) + char(count >> 8);
}

// A child process that holds the exclusive lock of our programs on path until killed.
struct LockHolder {
  // -1 means there is no child to stop; release sets it again, so the destructor may follow an
  // explicit release.
  pid_t pid = -1;
  explicit LockHolder(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      // The child keeps this descriptor open, and with it the lock, until it is killed. OpenAlways
      // serves the tests that lock users.tab before it exists.
      int fd = platform::file_open_unshared(path, platform::FileAccess::Read, platform::FileCreation::OpenAlways);
      char ok = fd >= 0 ? 'y' : 'n';
      if (write(fds[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    // The parent's write end must go first: otherwise, if the child died without writing, the read
    // below would wait forever. That read holds the parent back until the child has the lock.
    close(fds[1]);
    char ok = 0;
    if (read(fds[0], &ok, 1) != 1 || ok != 'y') pid = -1;
    close(fds[0]);
  }
  void release() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      // waitpid returns once the child has ended and its descriptors are closed, so the lock is
      // free when release returns.
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  ~LockHolder() { release(); }
};
}  // namespace

TEST(TableFile, DescriptionHeaderAndLayout) {
  bmtest::ScopedContext ctx;
  write_file(ctx / "users.t", users_t());
  TableHandle t = tb_open("users.t", {}, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(tb_object(t)->kind, 'T');
  EXPECT_EQ(tb_object(t)->id, 3);
  EXPECT_EQ(tb_object(t)->name, "users");
  EXPECT_EQ(tb_object(t)->alias, "users");
  EXPECT_EQ(tb_object(t)->version, "2.09");
  EXPECT_EQ(tb_object(t)->date, "2026-12-01");
  EXPECT_EQ(tb_object(t)->author, "admin");
  // 8 + 8 + 20 + 1 + 2 bytes; COUNT, the last field, therefore starts at 37.
  EXPECT_EQ(tb_object(t)->record_length, 39);
  EXPECT_EQ(tb_fieldcount(t), 5);
  EXPECT_EQ(tb_field(t, 2)->label, "Info  text");
  EXPECT_EQ(tb_field(t, 4)->offset, 37);
  EXPECT_EQ(tb_used(t), 0);  // no data file
  // Asking by name must find the table already open instead of making a second one, so the count
  // stays 1.
  EXPECT_EQ(tb_describe("users"), t);
  EXPECT_EQ(tb_open("users"), t);
  EXPECT_EQ(tb_count(), 1);
  EXPECT_EQ(tb_open("missing.t"), nullptr);
  EXPECT_EQ(tb_count(), 1);
}

TEST(TableFile, LineEndsRoundTripByteForByte) {
  struct Case {
    const char* name;
    const char* line_end;
    int mode;
  } cases[] = {{"crlf", "\r\n", 2}, {"lf", "\n", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::ScopedContext ctx;
    write_file(ctx / "users.t", users_t());
    std::string le = c.line_end;
    // The second record holds a zero byte and FF FF, so loading and saving must treat records as
    // raw bytes, not as text.
    std::string bytes = "3" + le + record("anna", "W1", "Main & Co", 1, 7) + le +
                        record("", "W2", "default", 0, 65535) + le + record("bo", "W1", "", 1, 0) + le;
    write_file(ctx / "users.tab", bytes);
    TableHandle t = tb_open("users.t", {}, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tb_object(t)->line_end_mode, c.mode);
    ASSERT_EQ(tb_used(t), 3);
    EXPECT_EQ(tb_capacity(t), 3);
    ASSERT_EQ(tb_first(t), TbResult::kOk);
    EXPECT_EQ(tb_get(t, "INFO"), "Main & Co");
    EXPECT_EQ(tb_get(t, "COUNT"), "7");
    EXPECT_EQ(tb_next(t), TbResult::kOk);
    EXPECT_EQ(tb_get(t, "ID"), "");
    EXPECT_EQ(tb_get(t, "COUNT"), "65535");
    EXPECT_EQ(tb_get(t, "USE"), "0");
    ASSERT_EQ(tb_save(t), 0);
    EXPECT_EQ(read_file(ctx / "users.tab"), bytes);
    // read again, save again: still the same bytes
    t = tb_open("users.t", {}, 10);
    // The third argument of tb_open is a least total, not spare room: 10 gives 10 with three
    // records used, where 0 gave 3.
    EXPECT_EQ(tb_capacity(t), 10);
    ASSERT_EQ(tb_save(t), 0);
    EXPECT_EQ(read_file(ctx / "users.tab"), bytes);
  }
}

TEST(TableFile, NewTableSavesWithLineFeedsAndSuffix) {
  bmtest::ScopedContext ctx;
  write_file(ctx / "users.t", users_t());
  TableHandle t = tb_open("users.t", {}, 0);
  // Opened with capacity 0 and no data file, the table needs a slot before the append can succeed.
  tb_grow(t, 1);
  EXPECT_EQ(tb_clear(t), TbResult::kOk);
  tb_set(t, "ID", "x");
  tb_set(t, "COUNT", "258");
  ASSERT_EQ(tb_append(t), TbResult::kOk);
  ASSERT_EQ(tb_save(t, "_copy"), 0);
  EXPECT_EQ(read_file(ctx / "users_copy.tab"), "1\n" + record("x", "", "", 0, 258) + "\n");
  EXPECT_FALSE(bmtest::file_exists(ctx / "users.tab"));
  EXPECT_EQ(tb_datapath(t, ".dat"), "users.dat");
  EXPECT_EQ(tb_datapath(t), "users.tab");
  // the same path again reads the file afresh: the unsaved record is gone
  t = tb_open("users.t", {}, 0, "_copy");
  EXPECT_EQ(tb_used(t), 1);
  tb_grow(t, 1);
  EXPECT_EQ(tb_append(t), TbResult::kOk);
  t = tb_open("users.t", {}, 0, "_copy");
  EXPECT_EQ(tb_used(t), 1);
  EXPECT_EQ(tb_current(t), 0);
}

TEST(TableFile, ShortAndOddDataFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    // The count line decides, not the records present: "2" with nothing after it gives two
    // records, the first with a blank ID, and a record cut short still counts. A first line
    // without digits counts as 0.
    int used;
    const char* first_id;
  } cases[] = {
      {"no digits", "abc\n", 0, nullptr},
      {"empty file", "", 0, nullptr},
      {"count only", "2\n", 2, ""},
      {"count beyond the records", "3\n" + record("a", "", "", 1, 1) + "\n", 3, "a"},
      {"last record cut", "1\nzz", 1, "zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmtest::ScopedContext ctx;
    write_file(ctx / "users.t", users_t());
    write_file(ctx / "users.tab", c.bytes);
    TableHandle t = tb_open("users.t", {}, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tb_used(t), c.used);
    if (c.first_id) {
      ASSERT_EQ(tb_first(t), TbResult::kOk);
      EXPECT_EQ(tb_get(t, "ID"), c.first_id);
    }
  }
}

TEST(TableFile, XmlKindsGoThroughTheXmlDataFile) {
  struct Case {
    char kind;
    bool loads_xml;
    bool saves_xml;
  } cases[] = {{'X', true, true}, {'Y', false, true}, {'Z', true, false}, {'T', false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    bmtest::ScopedContext ctx;
    std::string desc = users_t();
    desc.replace(desc.find(">TYPE T"), 7, std::string(">TYPE ") + c.kind);
    write_file(ctx / "users.t", desc);
    write_file(ctx / "users.tab.xml",
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<tabledata name=\"users\" recordcount=\"1\">\r\n"
               "<record>\r\n<ID>xml</ID>\r\n</record>\r\n</tabledata>");
    // The two data files carry different IDs, so the ID read shows which one was loaded.
    write_file(ctx / "users.tab", "1\n" + record("tab", "", "", 1, 0) + "\n");
    TableHandle t = tb_open("users.t", {}, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(tb_first(t), TbResult::kOk);
    EXPECT_EQ(tb_get(t, "ID"), c.loads_xml ? "xml" : "tab");
    tb_set(t, "ID", "saved");
    // tb_set alters only the record buffer; tb_store puts it into the table's current record,
    // which is what tb_save writes.
    EXPECT_EQ(tb_store(t), TbResult::kOk);
    EXPECT_EQ(tb_save(t), 0);
    EXPECT_EQ(read_file(ctx / "users.tab.xml").find("<ID>saved</ID>") != std::string::npos, c.saves_xml);
    EXPECT_EQ(read_file(ctx / "users.tab").find("saved") != std::string::npos, !c.saves_xml);
  }
}

TEST(TableSave, RetryQuestionsOnALockHeldByAnotherProcess) {
  bmtest::ScopedContext ctx;
  app().table_save_wait_ms = 30;
  write_file(ctx / "users.t", users_t());
  const std::string old = "1\n" + record("old", "", "", 1, 1) + "\n";
  write_file(ctx / "users.tab", old);
  TableHandle t = tb_open("users.t");
  EXPECT_EQ(tb_first(t), TbResult::kOk);
  tb_set(t, "ID", "new");
  EXPECT_EQ(tb_store(t), TbResult::kOk);

  LockHolder holder(ctx / "users.tab");
  ASSERT_GT(holder.pid, 0);
  std::vector<std::string> reports;
  {
    // Attempts 1 to 5 have four waits between them, so the first question comes at attempt 5. Four
    // yes answers give attempts 6 to 9, and the no at 9 ends the save with error 97 and result 1.
    storetest::ReportScript script({true, true, true, true, false});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tb_save(t), 1);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(4 * 30 - 10));  // four waits before the first question
    reports = script.reports;
  }
  EXPECT_EQ(reports, (std::vector<std::string>{"retry users.tab 5/4", "retry users.tab 6/4", "retry users.tab 7/4",
                                               "retry users.tab 8/4", "retry users.tab 9/4", "tb 97"}));
  EXPECT_EQ(read_file(ctx / "users.tab"), old);

  // Retry after the other process let go: saved.
  storetest::ReportScript again({true});
  // The lock is released while the question is open, so the yes leads to an attempt that succeeds.
  // The failed save above must have kept the changed record in memory.
  again.on_retry = [&] { holder.release(); };
  EXPECT_EQ(tb_save(t), 0);
  EXPECT_EQ(again.reports, std::vector<std::string>{"retry users.tab 5/4"});
  EXPECT_EQ(read_file(ctx / "users.tab"), "1\n" + record("new", "", "", 1, 1) + "\n");
}

TEST(TableSave, NoRetriesFailsAtOnce) {
  bmtest::ScopedContext ctx;
  app().table_save_retries = 0;
  write_file(ctx / "users.t", users_t());
  TableHandle t = tb_open("users.t");
  // users.tab does not exist yet, so the holder creates it. With no retries allowed the save fails
  // without asking.
  LockHolder holder(ctx / "users.tab");
  storetest::ReportScript script;
  EXPECT_EQ(tb_save(t), 1);
  EXPECT_EQ(script.reports, std::vector<std::string>{"tb 97"});
}

TEST(TableSave, FailedWriteLeavesTheOldTable) {
  bmtest::ScopedContext ctx;
  write_file(ctx / "users.t", users_t());
  const std::string old = "2\r\n" + record("a", "", "", 1, 1) + "\r\n" + record("b", "", "", 1, 2) + "\r\n";
  write_file(ctx / "users.tab", old);
  TableHandle t = tb_open("users.t");
  tb_grow(t, 5000);
  EXPECT_EQ(tb_clear(t), TbResult::kOk);
  // 5000 records of at least 40 bytes with their line end make 200000 bytes, far past the 4096
  // allowed below.
  for (int i = 0; i < 5000; ++i) (void)tb_append(t);
  // The file size limit makes the write of the new file fail half-way.
  struct sigaction ignore = {}, previous;
  // Ignoring SIGXFSZ turns the limit into a failed write; by default the signal would kill the
  // test process.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so the process may raise it again afterwards without
  // privileges.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  storetest::ReportScript script;
  int rc = tb_save(t);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(script.reports, std::vector<std::string>{"tb 97"});
  EXPECT_EQ(read_file(ctx / "users.tab"), old);
  t = tb_open("users.t");
  EXPECT_EQ(tb_used(t), 2);
}

TEST(TableSave, ProcessKilledDuringTheSaveLeavesTheOldTable) {
  bmtest::ScopedContext ctx;
  write_file(ctx / "users.t", users_t());
  const std::string old = "1\n" + record("keep", "W9", "me", 1, 9) + "\n";
  write_file(ctx / "users.tab", old);
  TableHandle t = tb_open("users.t");
  tb_grow(t, 20000);
  EXPECT_EQ(tb_clear(t), TbResult::kOk);
  tb_set(t, "ID", "lost");
  for (int i = 0; i < 20000; ++i) (void)tb_append(t);
  // The fork gives the child its own copy of the 20000 records and keeps the file size limit away
  // from the parent.
  pid_t pid = fork();
  if (pid == 0) {
    // The kernel kills this process (SIGXFSZ) when the new file passes 64 KiB.
    rlimit small = {65536, 65536};
    setrlimit(RLIMIT_FSIZE, &small);
    tb_save(t);
    // Reached only when the save was not killed; the WIFSIGNALED check then fails. _exit runs no
    // destructors of the objects copied from the parent.
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(read_file(ctx / "users.tab"), old);
  t = tb_open("users.t");
  ASSERT_EQ(tb_used(t), 1);
  EXPECT_EQ(tb_first(t), TbResult::kOk);
  EXPECT_EQ(tb_get(t, "ID"), "keep");
  // The next save succeeds over the remains of the killed one.
  EXPECT_EQ(tb_save(t), 0);
  EXPECT_EQ(read_file(ctx / "users.tab"), old);
}

TEST(TableFile, DescriptorReserveIsGivenBack) {
  bmtest::ScopedContext ctx;
  write_file(ctx / "users.t", users_t());
  // Taken before any table is opened; successful and failed opens and saves must all return the
  // descriptors they took, so the count ends where it began.
  const int reserve = vfh_reserve_count();
  TableHandle t = tb_open("users.t");
  tb_open("missing.t");
  EXPECT_EQ(tb_save(t), 0);
  app().table_save_retries = 0;
  {
    LockHolder holder(ctx / "users.tab");
    storetest::ReportScript script;
    EXPECT_EQ(tb_save(t), 1);
  }
  EXPECT_EQ(tb_savexml(t, "users.tab"), 0);
  EXPECT_EQ(vfh_reserve_count(), reserve);
  EXPECT_EQ(vfh_open_count(), 0);
}

TEST(TableSave, XmlKindRetriesTooAndReportsZero) {
  bmtest::ScopedContext ctx;
  app().table_save_wait_ms = 5;
  std::string desc = users_t();
  desc.replace(desc.find(">TYPE T"), 7, ">TYPE X");
  write_file(ctx / "users.t", desc);
  const std::string old =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"users\" recordcount=\"0\">\n"
      "</tabledata>";
  write_file(ctx / "users.tab.xml", old);
  TableHandle t = tb_open("users.t");
  // An added record makes the table differ from old, whose recordcount is 0, so an unwanted write
  // would show in the last check.
  tb_grow(t, 1);
  EXPECT_EQ(tb_clear(t), TbResult::kOk);
  EXPECT_EQ(tb_append(t), TbResult::kOk);
  LockHolder holder(ctx / "users.tab.xml");
  storetest::ReportScript script({false});
  EXPECT_EQ(tb_save(t), 0);  // the XML writer's failure is reported, not returned
  EXPECT_EQ(script.reports, (std::vector<std::string>{"retry users.tab.xml 5/4", "tb 97"}));
  EXPECT_EQ(read_file(ctx / "users.tab.xml"), old);
}
