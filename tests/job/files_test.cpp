// Stored, saved and reply files of a job, and the reply queue.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "app/job_state.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "job/job_files.h"
#include "platform/system.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;
using namespace job;

namespace {

std::string demo(const std::string& name) { return std::string(BM_SOURCE_DIR) + "/demo/" + name; }
std::string fixture(const std::string& name) { return std::string(BM_TEST_DATA) + "/job/" + name; }

// Copies one description file from the demo folder into the context's data directory, so that a
// later tb_open of that name, or code under test that looks for the table, finds it there. No
// records come with it.
void install(const bmtest::ScopedContext& ctx, const std::string& table) {
  bmtest::write_file(ctx / table, bmtest::read_file(demo(table)));
}

// The remainder keeps the last two digits and the format pads with a zero, so a year of 2031 gives
// "31" and a month of 3 gives "03". The tests join three of these into the date that %d is
// expected to produce.
std::string two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

// Gives the reply-directory table two records. The one for OTHER stands first and points
// elsewhere, so a lookup that took the first record instead of matching the ID would send files to
// the wrong folder. With an empty pattern the REPLYFILEP element is left out altogether. Both
// texts go into the XML unescaped, so callers must pass values without markup characters.
void write_reply_dirs(const bmtest::ScopedContext& ctx, const std::string& dir, const std::string& pattern) {
  install(ctx, "vxpodma.t");
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"vxpodma\" recordcount=\"2\">"
      "<record><ID>OTHER</ID><REPLYDIR>/nowhere/</REPLYDIR></record>"
      "<record><ID>W1</ID><REPLYDIR>" +
      dir + "</REPLYDIR>" + (pattern.empty() ? "" : "<REPLYFILEP>" + pattern + "</REPLYFILEP>") +
      "</record></tabledata>";
  bmtest::write_file(ctx / "vxpodma.tab.xml", xml);
}

TEST(Files, PatternPlaceholders) {
  bmtest::ScopedContext ctx;
  platform::LocalTime now = platform::local_time();
  std::string date = two(now.year) + two(now.month) + two(now.day);
  std::string pid = std::to_string(platform::process_id());
  struct Case {
    const char* pattern;
    const char* name;
    std::string expected;
  };
  // %f stands for the name without its last extension and %e for that extension with its dot:
  // "a.b.txt" splits into "a.b" and ".txt". A pattern without placeholders is the whole result, so
  // "plain" loses the ".pdf" of the name it was given.
  const Case cases[] = {
      {"%f_%d%e", "invoice.pdf", "invoice_" + date + ".pdf"},
      {"%f%f%e", "invoice.pdf", "invoice%f.pdf"},  // only the first occurrence
      {"%f_%i%e", "a.b.txt", "a.b_" + pid + ".txt"},
      {"copy-%f", "../../etc/passwd", "copy-passwd"},  // only the file part of a name
      {"plain", "x.pdf", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(jf_apply_pattern(c.pattern, c.name), c.expected);
  }
  // The values of %t and %m change between the call and the check, so only their form is tested:
  // exactly six digits for %t, one or more digits for %m.
  std::string t = jf_apply_pattern("%t", "x");
  EXPECT_TRUE(std::regex_match(t, std::regex("[0-9]{6}"))) << t;
  EXPECT_TRUE(std::regex_match(jf_apply_pattern("%m", "x"), std::regex("[0-9]+")));
}

TEST(Files, StoreDocument) {
  std::string zipped = bmtest::read_file(fixture("zip/one.zip"));
  std::string corrupt = bmtest::read_file(fixture("zip/corrupt.zip"));
  struct Case {
    const char* label;
    const char* prefix;
    const char* extension;
    bool unique, write, zip;
    std::string bytes;
    StoreResult result;
    // An empty pattern means that no stored file is expected. The checks then look at zip_left to
    // tell a folder that still holds the archive from one that must be empty.
    const char* file;     // expected file name in _tmp (regex)
    const char* content;  // its start
    bool zip_left;
  };
  // Without the unique flag the file name is simply prefix plus extension, "report" and ".docx"
  // giving report.docx; with it, generated parts come between the two. Folders are dropped from
  // both halves, so "../../up/evil" with "/../.x" ends as evil.x. The table endings are refused
  // with kStoreBadName, and ".T" shows that upper case does not get past that check.
  const Case cases[] = {
      {"plain", "p_", ".pdf", true, true, false, "%PDF-1.4 x", StoreResult::kStoreOk,
       "p_[0-9a-f]+[0-9]+_[0-9]+_[0-9a-f]{8}\\.pdf", "%PDF-1.4 x", false},
      {"own name", "report", ".docx", false, true, false, "DOC", StoreResult::kStoreOk, "report\\.docx", "DOC", false},
      {"not written", "f_", ".txt", true, false, false, "x", StoreResult::kStoreOk, "", "", false},
      {"zip", "p_", ".pdf", false, true, true, zipped, StoreResult::kStoreOk, "p_\\.pdf", "%PDF-1.4 zipped", false},
      {"bad zip", "p_", ".pdf", false, true, true, corrupt, StoreResult::kStoreUnpack, "", "", true},
      {"folders in name", "../../up/evil", "/../.x", false, true, false, "E", StoreResult::kStoreOk, "evil\\.x", "E",
       false},
      {"empty name", "", ".pdf", false, true, false, "E", StoreResult::kStoreBadName, "", "", false},
      {"name of a table file", "users", ".tab", false, true, false, "E", StoreResult::kStoreBadName, "", "", false},
      {"name of a description file", "paper", ".T", false, true, false, "E", StoreResult::kStoreBadName, "", "", false},
      // In the temporary folder only table names are the program's own.
      {"name of the program log", "plog", ".txt", false, true, false, "E", StoreResult::kStoreOk, "plog\\.txt", "E",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new context for each case means that _tmp can hold only what this one call left there,
    // which the file counts below depend on.
    bmtest::ScopedContext ctx;
    std::string path;
    // The data goes in as pointer and length because the archives are binary and may contain zero
    // bytes.
    EXPECT_EQ(jf_store_document(c.prefix, c.extension, c.unique, c.write, c.zip, c.bytes.data(), c.bytes.size(), path),
              c.result);
    std::vector<std::string> files;
    // A refused or unwritten document need not have created _tmp, and directory_iterator throws on
    // a missing folder, so the folder is looked for first.
    if (bmtest::file_exists(ctx / "_tmp"))
      for (auto& e : std::filesystem::directory_iterator(ctx / "_tmp")) files.push_back(e.path().filename().string());
    EXPECT_FALSE(bmtest::file_exists(ctx / "up"));
    // The count is asserted before files[0] is read. regex_match has to cover the whole name, so a
    // stray suffix fails, and the returned path must be the full path of the very file found in
    // the folder.
    if (*c.file) {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_TRUE(std::regex_match(files[0], std::regex(c.file))) << files[0];
      EXPECT_EQ(path, ctx.dir() + "/_tmp/" + files[0]);
      EXPECT_EQ(bmtest::read_file(path).rfind(c.content, 0), 0u);
    } else if (c.zip_left) {
      // After a failed unpack the archive stays under the prefix with the ending .zip, not under
      // the requested .pdf name.
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0], "p_.zip");
    } else {
      EXPECT_TRUE(files.empty());
    }
  }
}

// A small archive that unpacks to much more is stopped while it unpacks: by the bytes the job
// may still unpack, and by a member's size against its packed size.
TEST(Files, StoreDocumentKeepsToTheUnpackBudget) {
  std::string zipped = bmtest::read_file(fixture("zip/zeros-4m.zip"));  // 4 MiB in about 4 KiB
  const long long kMember = 4 << 20;
  // A used value of -1 means that the exact count is not checked. The archive's ratio is roughly 4
  // MiB to 4 KiB, about 1000 to 1, which passes under 2000 and fails under 200. The middle case
  // has ratio 0 and is stopped by the byte bound instead, with exactly 1 MiB counted.
  struct Case {
    const char* label;
    long long bytes_left, ratio;
    StoreResult result;
    long long used;
  } cases[] = {
      {"within both bounds", 8 << 20, 2000, StoreResult::kStoreOk, kMember},
      {"more than the job may still unpack", 1 << 20, 0, StoreResult::kStoreTooLarge, 1 << 20},
      {"packed tighter than the ratio allows", 8 << 20, 200, StoreResult::kStoreTooLarge, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext ctx;
    std::string path;
    // The third value is the running count of unpacked bytes. The call adds to it through the
    // pointer, and it is compared with the limits afterwards.
    UnpackBudget budget{c.bytes_left, c.ratio, 0};
    EXPECT_EQ(jf_store_document("p_", ".pdf", false, true, true, zipped.data(), zipped.size(), path, &budget),
              c.result);
    if (c.used >= 0) {
      EXPECT_EQ(budget.used, c.used);
    }
    // This holds for every outcome: even a refused member may not have counted more bytes than the
    // job had left.
    EXPECT_LE(budget.used, c.bytes_left);
    std::vector<std::string> files;
    // There is no check for the folder here, so _tmp has to exist after a refusal too; otherwise
    // the iterator throws and the test fails.
    for (auto& e : std::filesystem::directory_iterator(ctx / "_tmp")) files.push_back(e.path().filename().string());
    // Nothing of a refused member is left, not even the archive.
    EXPECT_EQ(files.size(), c.result == StoreResult::kStoreOk ? 1u : 0u);
    if (c.result == StoreResult::kStoreOk) {
      EXPECT_EQ(bmtest::read_file(path).size(), size_t(kMember));
    }
  }
}

TEST(Files, SaveDocumentTargets) {
  platform::LocalTime now = platform::local_time();
  std::string date = two(now.year) + two(now.month) + two(now.day);
  // Lives for the whole test and lies apart from the data directories of the cases, so it can
  // stand for an absolute reply directory.
  bmtest::TempDir outside;
  struct Case {
    const char* label;
    std::string replydir;  // "" : no reply-directory mode
    const char* pattern;
    const char* name;
    std::string expected;  // relative to the data directory unless absolute
  };
  // Relative reply directories are resolved against the data directory, with or without a leading
  // "./" or a trailing slash, and backslashes count as separators: ".\out\" and "a.pdf" give
  // out/a.pdf. The document name contributes only its file part, in the absolute case as well,
  // where "../b.pdf" lands directly inside the folder.
  const Case cases[] = {
      {"save folder", "", "", "invoice.pdf", "_save/invoice.pdf"},
      {"save folder, folders in name", "", "", "../../x/invoice.pdf", "_save/invoice.pdf"},
      {"bare reply dir", "replies", "", "invoice.pdf", "replies/invoice.pdf"},
      {"bare reply dir with slash", "replies/", "", "invoice.pdf", "replies/invoice.pdf"},
      {"dot reply dir", "./out", "", "a.pdf", "out/a.pdf"},
      {"backslashes", ".\\out\\", "", "a.pdf", "out/a.pdf"},
      {"pattern", "replies", "%f_%d%e", "invoice.pdf", "replies/invoice_" + date + ".pdf"},
      {"absolute", outside.path(), "", "../b.pdf", outside.path() + "/b.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext ctx;
    job_run().args.wid = "W1";
    // Cases without a reply directory get no table at all, so the decision below must come out
    // false and the document goes to _save.
    if (!c.replydir.empty()) write_reply_dirs(ctx, c.replydir, c.pattern);
    // This call has to come before the save: jf_save_document takes no mode or folder argument and
    // works with what was decided here.
    EXPECT_EQ(jf_decide_reply_mode("W1"), !c.replydir.empty());
    bmtest::write_file(ctx / "stored.pdf", "PDFBYTES");
    ASSERT_EQ(jf_save_document(ctx / "stored.pdf", c.name), 0);
    // A leading slash marks an expected path that is already absolute; the others are placed under
    // this case's data directory.
    std::string expected = c.expected[0] == '/' ? c.expected : ctx / c.expected;
    EXPECT_EQ(bmtest::read_file(expected), "PDFBYTES");
    // The outside folder is not renewed with each case as the context is, so the file is taken
    // away here.
    if (c.expected[0] == '/') std::filesystem::remove(expected);
  }
}

TEST(Files, ReplyModeNeedsItsRecord) {
  bmtest::ScopedContext ctx;
  EXPECT_FALSE(jf_decide_reply_mode("W1"));  // no table
  write_reply_dirs(ctx, "replies", "");
  EXPECT_FALSE(jf_decide_reply_mode("w1"));  // compared exactly
  // The lookup that has just failed must leave the mode off, not merely return false.
  EXPECT_FALSE(jf_reply_mode());
  EXPECT_TRUE(jf_decide_reply_mode("W1"));
  // The table says "replies" without a slash. The folder comes back absolute and with a closing
  // slash, ready for a file name to be appended.
  EXPECT_EQ(jf_reply_folder(), ctx.dir() + "/replies/");
}

// A data table of the kind a job sends, with the reply fields.
TableHandle data_table(const std::vector<std::tuple<std::string, int, int>>& rows) {
  // The description and the records travel in one vtable element, so tb_fromxml needs no
  // description file on disk. The record count is taken from the rows and has to agree with the
  // records appended below. The ids are inserted unescaped.
  std::string xml =
      "<vtable name=\"data\"><tabledesc name=\"d\" fieldcount=\"3\" labelsize=\"6\">"
      "<record><NAME>reply_id</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>a</LABEL></record>"
      "<record><NAME>reply_wait_min</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>6</LEN><LABEL>b</LABEL></record>"
      "<record><NAME>reply_wait_max</NAME><IDNO>3</IDNO><TYPE>N</TYPE><LEN>6</LEN><LABEL>c</LABEL></record>"
      "</tabledesc><tabledata name=\"data\" recordcount=\"" +
      std::to_string(rows.size()) + "\">";
  for (auto& [id, lo, hi] : rows)
    xml += "<record><reply_id>" + id + "</reply_id><reply_wait_min>" + std::to_string(lo) +
           "</reply_wait_min><reply_wait_max>" + std::to_string(hi) + "</reply_wait_max></record>";
  xml += "</tabledata></vtable>";
  // The handle belongs to the caller, who tests it for null and closes it.
  return tb_fromxml("data", xml);
}

// Start and stop are the queue's texts turned into numbers. They are absolute times in seconds,
// not the waiting times that the job sent.
struct QueueRow {
  std::string wid, id;
  long start, stop;
};
// Reads through a handle that is already open, so it shows what that handle sees at the moment.
// The walk moves the table's current record to the end, and a caller that needs a position must
// set it again.
std::vector<QueueRow> queue_rows(TableHandle q) {
  std::vector<QueueRow> rows;
  for (TbResult r = tb_first(q); r == TbResult::kOk; r = tb_next(q))
    rows.push_back(
        {tb_get(q, "WID"), tb_get(q, "ID"), txt_to_long(tb_get(q, "TIME_START")), txt_to_long(tb_get(q, "TIME_STOP"))});
  return rows;
}

TEST(Files, PendingRepliesAndResponses) {
  bmtest::ScopedContext ctx;
  install(ctx, "replyq.t");
  TableHandle q = tb_open("replyq.t");
  ASSERT_NE(q, nullptr);
  job_run().args.wid = "W1";
  // Taken before anything is recorded, so the stored times can lie a little later; the comparisons
  // below allow 5 seconds for that.
  long now = long(platform::time_now());

  TableHandle first = data_table({{"R1", 10, 20}, {"R2", 0, 5}});
  ASSERT_NE(first, nullptr);
  // jf_record_pending_reply works on the table's current record only, which is why the caller
  // steps through the rows, or calls tb_first for a table with a single row.
  for (TbResult r = tb_first(first); r == TbResult::kOk; r = tb_next(first)) jf_record_pending_reply(first);
  tb_close(first);
  // the same reply id again for the same workstation: one record with the later times
  TableHandle second = data_table({{"R1", 100, 200}});
  EXPECT_EQ(tb_first(second), TbResult::kOk);
  jf_record_pending_reply(second);
  tb_close(second);
  // another workstation keeps its own record
  job_run().args.wid = "W2";
  TableHandle third = data_table({{"R1", 1, 2}});
  EXPECT_EQ(tb_first(third), TbResult::kOk);
  jf_record_pending_reply(third);
  tb_close(third);

  // The entries wait in the run's journal until the run ends; then they are in the queue.
  EXPECT_EQ(queue_rows(q).size(), 0u);
  jf_end_of_run();
  auto rows = queue_rows(q);
  ASSERT_EQ(rows.size(), 3u);
  // R2 comes first although R1 was recorded before it: the repeated R1 of W1 takes its place by
  // the later recording. The key is workstation and id together, so the R1 of W2 is a third
  // record.
  EXPECT_EQ(rows[0].wid, "W1");
  EXPECT_EQ(rows[0].id, "R2");
  EXPECT_EQ(rows[1].id, "R1");
  // Waiting times of 100 and 200 seconds become points in time, now + 100 and now + 200, which
  // also shows that the earlier 10 and 20 were replaced.
  EXPECT_NEAR(rows[1].start, now + 100, 5);
  EXPECT_NEAR(rows[1].stop, now + 200, 5);
  EXPECT_EQ(rows[2].wid, "W2");

  // the queue is on disk: a fresh open reads the same records
  tb_close(q);
  q = tb_open("replyq.t");
  ASSERT_EQ(queue_rows(q).size(), 3u);

  // STATUS 0 keeps a record; a positive STATUS removes the first one with that ID
  TableHandle response =
      tb_fromxml("reply",
                 "<vtable name=\"reply\"><tabledesc name=\"r\" fieldcount=\"2\" labelsize=\"4\">"
                 "<record><NAME>ID</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>a</LABEL></record>"
                 "<record><NAME>STATUS</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>3</LEN><LABEL>b</LABEL></record>"
                 "</tabledesc><tabledata name=\"reply\" recordcount=\"2\">"
                 "<record><ID>R2</ID><STATUS>0</STATUS></record><record><ID>R1</ID><STATUS>1</STATUS></record>"
                 "</tabledata></vtable>");
  ASSERT_NE(response, nullptr);
  // The response carries no workstation, so the match goes by ID alone. The R1 of W1 stands before
  // that of W2 and is the one removed; R2 has STATUS 0 and stays.
  jf_apply_response(response);
  rows = queue_rows(q);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "R2");
  EXPECT_EQ(rows[1].wid, "W2");
  EXPECT_EQ(rows[1].id, "R1");
}

// Each record's entry is one line of the run's journal beside the queue, written at once; the
// queue file itself is written once, when the run ends, and keeps what another program wrote
// to it meanwhile.
TEST(Files, PendingRepliesGoToTheJournalAndTheQueueOnce) {
  bmtest::ScopedContext ctx;
  install(ctx, "replyq.t");
  TableHandle q = tb_open("replyq.t");
  ASSERT_NE(q, nullptr);
  job_run().args.wid = "W1";
  const std::string file = ctx / "replyq.tab.xml";
  // Taken after tb_open, so whatever opening does to the queue file is not mistaken for a write by
  // the recording.
  platform::FileIdentity before = platform::file_identity(file);
  // Two rows have an empty id. Each still gets a journal line of its own, giving three lines, but
  // they share one key and become one record in the queue.
  TableHandle data = data_table({{"", 0, 0}, {"", 0, 0}, {"R9", 0, 0}});
  ASSERT_NE(data, nullptr);
  // Finds the journal by its ending, so the test does not depend on its full name. The result is
  // empty both when no journal exists and when it holds nothing.
  auto journal = [&] {
    std::string text;
    for (auto& e : std::filesystem::directory_iterator(ctx.dir()))
      if (e.path().extension() == ".jrn") text += bmtest::read_file(e.path().string());
    return text;
  };
  int n = 0;
  for (TbResult r = tb_first(data); r == TbResult::kOk; r = tb_next(data)) {
    jf_record_pending_reply(data);
    std::string j = journal();
    // The journal is read again after each row, so a line that was held back until later would
    // show up as a count that is one short. The macro evaluates ++n once.
    EXPECT_EQ(std::count(j.begin(), j.end(), '\n'), ++n) << j;
  }
  EXPECT_EQ(platform::file_identity(file), before);
  EXPECT_NE(journal().find("W1\tR9\t"), std::string::npos) << journal();

  // another program added an entry meanwhile: it stays
  bmtest::write_file(file, "<?xml version=\"1.0\" ?><tabledata name=\"replyq\" recordcount=\"1\"><record><WID>W7</WID>"
                           "<ID>X</ID></record></tabledata>");
  jf_end_of_run();
  std::string queue = bmtest::read_file(file);
  EXPECT_NE(queue.find("<WID>W7</WID>"), std::string::npos) << queue;
  EXPECT_NE(queue.find("<ID>R9</ID>"), std::string::npos) << queue;
  // The two entries without a reply id are one record, as two saves of the same entry are.
  EXPECT_EQ(queue_rows(q).size(), 3u);
  EXPECT_EQ(journal(), "");
  tb_close(data);
}

// Sets both access and modification time back by the given number of seconds, so a file can look
// old without any waiting.
void age(const std::string& path, long seconds) {
  struct timeval times[2];
  long when = long(platform::time_now()) - seconds;
  times[0] = {when, 0};
  times[1] = {when, 0};
  utimes(path.c_str(), times);
}

TEST(Files, StaleDocuments) {
  bmtest::ScopedContext ctx;
  jf_remove_stale_documents();  // no folder: nothing happens
  bmtest::make_dirs(ctx / "_tmp");
  struct Case {
    const char* name;
    long age;
    bool kept;
  };
  // The limit lies between 3500 and 3700 seconds, with enough distance on both sides that a slow
  // run changes nothing. Age alone is not enough: with the prefix p_ only the .pdf goes, with f_
  // any of the endings tried goes, even none, and names with d_ or without a prefix stay however
  // old they are.
  const Case cases[] = {
      {"p_old.pdf", 4000, false}, {"p_new.pdf", 10, true},   {"p_old.txt", 4000, true}, {"f_old.doc", 4000, false},
      {"f_old", 3700, false},     {"d_old.csv", 4000, true}, {"old.pdf", 4000, true},   {"f_edge", 3500, true},
  };
  // All the files are in place before the single clean-up below, so it has to tell old from new
  // and the job's own from foreign within one folder.
  for (const Case& c : cases) {
    bmtest::write_file(ctx.dir() + "/_tmp/" + c.name, "x");
    age(ctx.dir() + "/_tmp/" + c.name, c.age);
  }
  jf_remove_stale_documents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bmtest::file_exists(ctx.dir() + "/_tmp/" + c.name), c.kept);
  }
}

}  // namespace
