// Files that jobs leave behind, run by the real program: stored and unzipped payloads, saved
// documents with and without a reply directory, the reply file, the reply queue, stale files.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>

#include "tests/e2e/job_support.h"

namespace {

using jobtest::JobHome;

std::string payload(const std::string& tag, const std::string& attributes, const std::string& bytes) {
  std::string b = bmtest::base64(bytes);
  return "<" + tag + " " + attributes + " length=\"" + std::to_string(b.size()) + "\">" + b + "</" + tag + ">\r\n";
}

// Local time as year, month and day with two digits each. It has to match the date that the reply
// pattern of workstation REPLYDEMO puts into the saved name.
std::string today() {
  std::time_t t = std::time(nullptr);
  char b[16];
  std::strftime(b, sizeof b, "%y%m%d", std::localtime(&t));
  return b;
}

const std::string kPdf = "%PDF-1.4\n% a document for saving\n%%EOF\n";

TEST(JobFiles, SavedDocuments) {
  std::string zipped = bmtest::read_file(std::string(BM_TEST_DATA) + "/job/zip/one.zip");
  std::string member = "%PDF-1.4 zipped payload\n";
  std::string member_all;
  // The archive's member is this line repeated 20 times, 480 bytes in all, so a cut or partly
  // unpacked file would not match.
  for (int i = 0; i < 20; ++i) member_all += member;
  struct Case {
    const char* label;
    std::string wid;
    std::string element;
    std::string saved;  // where the saved copy lands, relative to the data directory
    std::string content;
    const char* stored;  // the prefix of the stored file in _tmp
  };
  // The workstation decides where a copy goes: DEMO uses _save, while REPLYDEMO has a reply
  // directory and a name pattern. The command is matched in any case, and of a name with folders
  // only the last part is kept, so "../../../../escape.txt" becomes "_save/escape.txt".
  const Case cases[] = {
      {"pdf without reply directory", "DEMO",
       payload("pdf", "name=\"invoice.pdf\" user=\"anna\" command=\"save\"", kPdf), "_save/invoice.pdf", kPdf, "p_"},
      {"save in any case", "DEMO", payload("pdf", "name=\"inv.pdf\" command=\"SaVe\"", kPdf), "_save/inv.pdf", kPdf,
       "p_"},
      {"reply directory with a pattern", "REPLYDEMO", payload("pdf", "name=\"invoice.pdf\" command=\"save\"", kPdf),
       "replies/invoice_" + today() + ".pdf", kPdf, "p_"},
      {"generic document", "DEMO", payload("generic", "name=\"notes.txt\" command=\"save\"", "some notes\n"),
       "_save/notes.txt", "some notes\n", "f_"},
      {"a name with folders stays inside", "DEMO",
       payload("generic", "name=\"../../../../escape.txt\" command=\"save\"", "x"), "_save/escape.txt", "x", "f_"},
      {"zip payload: the member under the stored name", "DEMO",
       payload("pdf", "name=\"zipped.pdf\" command=\"save\" compression=\"zip\"", zipped), "_save/zipped.pdf",
       member_all, "p_"},
      {"zipped generic document", "DEMO",
       payload("generic", "name=\"report.dat\" command=\"save\" compression=\"zip\"", zipped), "_save/report.dat",
       member_all, "f_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    JobHome home;
    bmtest::RunResult r = home.start(jobtest::job(c.element), c.wid);
    EXPECT_EQ(r.exit_code, 0) << home.log();
    EXPECT_EQ(home.file(c.saved), c.content);
    // the stored document stays in _tmp; an unpacked archive is gone
    std::vector<std::string> stored = home.files("_tmp");
    // Exactly one file is expected, which works because each case starts in a new home. ASSERT
    // guards the reads of stored[0] that follow.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].rfind(c.stored, 0), 0u) << stored[0];
    EXPECT_EQ(stored[0].find(".zip"), std::string::npos);
    EXPECT_FALSE(bmtest::file_exists(home.home() + "/escape.txt"));
    EXPECT_FALSE(bmtest::file_exists(home.home() + "/Documents/escape.txt"));
  }
}

TEST(JobFiles, ReplyDirectoryWithoutPattern) {
  JobHome home;
  // The record has no REPLYFILEP field, so the saved file keeps the name it was sent with. The
  // path "./out/" is taken relative to the data directory.
  bmtest::write_file(home.data("vxpodma.tab.xml"),
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<tabledata name=\"vxpodma\" "
                     "recordcount=\"1\">\r\n<record>\r\n<ID>W7</ID>\r\n<REPLYDIR>./out/</REPLYDIR>\r\n</record>\r\n"
                     "</tabledata>");
  bmtest::RunResult r = home.start(jobtest::job(payload("pdf", "name=\"a.pdf\" command=\"save\"", kPdf)), "W7");
  EXPECT_EQ(r.exit_code, 0) << home.log();
  EXPECT_EQ(home.file("out/a.pdf"), kPdf);
  // The reply directory takes the place of _save; the document is not saved in both.
  EXPECT_TRUE(home.files("_save").empty());
}

TEST(JobFiles, ArchiveThatCannotBeUnpacked) {
  JobHome home;
  // The payload starts like a zip file but has no archive structure, so unpacking fails after the
  // file has been stored.
  bmtest::RunResult r = home.start(
      jobtest::job(payload("pdf", "name=\"z.pdf\" command=\"save\" compression=\"zip\"", "PK not an archive")));
  EXPECT_EQ(r.exit_code, 1008 % 256);
  EXPECT_NE(home.log().find("ERROR UNCOMPRESSING"), std::string::npos);
  std::vector<std::string> stored = home.files("_tmp");
  ASSERT_EQ(stored.size(), 1u);
  // Cuts off two characters in front and four at the end, then puts "p_" and ".zip" back. The
  // result equals the name only if it really had both, whatever stands between them.
  EXPECT_EQ(stored[0], "p_" + stored[0].substr(2, stored[0].size() - 6) + ".zip");  // the archive stays
  EXPECT_TRUE(home.files("_save").empty());
}

TEST(JobFiles, ReplyFileAfterATemplate) {
  // The second article is already escaped for XML and stands for "A&B", so the reply file is also
  // checked with a character that needs escaping.
  std::vector<jobtest::Row> rows = {{{"vuser", "anna"}, {"article", "Nut"}, {"qty", "5"}},
                                    {{"vuser", "anna"}, {"article", "A&amp;B"}, {"qty", "6"}}};
  JobHome home;
  std::string reply = home.data("reply out.xml");
  bmtest::RunResult r =
      home.start(jobtest::job(jobtest::vtable("", jobtest::kItemFields, rows) + jobtest::label_template()), "DEMO",
                 " -replyfile=\"" + reply + "\"");
  EXPECT_EQ(r.exit_code, 0) << home.log();
  EXPECT_EQ(bmtest::read_file(reply), jobtest::expected("reply.xml"));

  // reply_nolpfile 1 in the first record: no reply file
  JobHome quiet;
  // The flag is set in the shared rows, so it has to be erased again before the third run.
  // Otherwise that run would not try to write a reply file and nothing would be logged.
  rows[0]["reply_nolpfile"] = "1";
  std::string none = quiet.data("none.xml");
  r = quiet.start(jobtest::job(jobtest::vtable("", jobtest::kItemFields, rows) + jobtest::label_template()), "DEMO",
                  " -replyfile=\"" + none + "\"");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(bmtest::file_exists(none));
  // One label for each of the two records: leaving out the reply file must not stop the printing.
  EXPECT_EQ(jobtest::count(quiet.file("labels.zpl"), "^XA"), 2);

  // a reply file that cannot be written is logged; the labels still print
  JobHome lost;
  rows[0].erase("reply_nolpfile");
  std::string nowhere = lost.home() + "/no folder/reply.xml";
  r = lost.start(jobtest::job(jobtest::vtable("", jobtest::kItemFields, rows) + jobtest::label_template()), "DEMO",
                 " -replyfile=\"" + nowhere + "\"");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(lost.log().find("Can't create export file " + nowhere), std::string::npos) << lost.log();
  EXPECT_EQ(jobtest::count(lost.file("labels.zpl"), "^XA"), 2);
}

// Builds a server's answer about one queued reply, as a table with one record. The id must equal
// the reply_id of an earlier job, and the status decides whether the queue entry stays.
std::string response(const std::string& id, const std::string& status) {
  return "<response>\r\n<vtable name=\"reply\"><tabledesc name=\"r\" fieldcount=\"2\" labelsize=\"10\">"
         "<record><NAME>ID</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>20</LEN><LABEL>ID</LABEL></record>"
         "<record><NAME>STATUS</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>3</LEN><LABEL>STATUS</LABEL></record>"
         "</tabledesc><tabledata name=\"reply\" recordcount=\"1\"><record><ID>" +
         id + "</ID><STATUS>" + status + "</STATUS></record></tabledata></vtable>\r\n</response>\r\n";
}

// All runs share one home on purpose, because the queue file has to last from one run to the next.
// The steps depend on this order.
TEST(JobFiles, ReplyQueue) {
  JobHome home;
  // The longest wait is made by adding a "0" to the text, which multiplies it by ten: "60" gives
  // 600 seconds and "90" gives 900.
  auto template_job = [](const std::string& wait) {
    return jobtest::job(jobtest::vtable("", jobtest::kItemFields,
                                        {{{"vuser", "anna"},
                                          {"article", "Q"},
                                          {"reply_id", "R1"},
                                          {"reply_wait_min", wait},
                                          {"reply_wait_max", wait + "0"}}}) +
                        jobtest::label_template());
  };
  EXPECT_EQ(home.start(template_job("60")).exit_code, 0) << home.log();
  EXPECT_EQ(home.start(template_job("90")).exit_code, 0) << home.log();
  std::string queue = home.file("replyq.tab.xml");
  // Both jobs used the id R1 on the same workstation, so the second must replace the first job's
  // entry instead of adding another.
  EXPECT_EQ(jobtest::count(queue, "<record>"), 1) << queue;
  EXPECT_EQ(jobtest::count(queue, "<WID>DEMO</WID>"), 1) << queue;
  EXPECT_EQ(jobtest::count(queue, "<ID>R1</ID>"), 1) << queue;
  // the later job's times: now + 90 and now + 900
  long now = long(std::time(nullptr));
  size_t p = queue.find("<TIME_START>");
  ASSERT_NE(p, std::string::npos);
  // 12 is the length of "<TIME_START>" and 11 that of "<TIME_STOP>"; stol then reads the digits
  // and stops at the closing tag. The tolerance of 30 seconds covers the time between the
  // program's reading of the clock and the test's.
  EXPECT_NEAR(std::stol(queue.substr(p + 12)), now + 90, 30);
  p = queue.find("<TIME_STOP>");
  EXPECT_NEAR(std::stol(queue.substr(p + 11)), now + 900, 30);

  // Status 0 leaves the entry in the queue; only the response with status 1 below removes it.
  EXPECT_EQ(home.start(jobtest::job(response("R1", "0"))).exit_code, 0);
  EXPECT_EQ(jobtest::count(home.file("replyq.tab.xml"), "<ID>R1</ID>"), 1);
  EXPECT_EQ(home.start(jobtest::job(response("R1", "1"))).exit_code, 0);
  EXPECT_EQ(jobtest::count(home.file("replyq.tab.xml"), "<ID>R1</ID>"), 0) << home.file("replyq.tab.xml");
}

// Sets both the access and the modification time back by the given number of seconds. It has to be
// called after the file is written, because writing would set the time to now again.
void age(const std::string& path, long seconds) {
  struct timeval times[2];
  long when = long(std::time(nullptr)) - seconds;
  times[0] = {when, 0};
  times[1] = {when, 0};
  utimes(path.c_str(), times);
}

TEST(JobFiles, StaleDocumentsGoAtPrintjob) {
  JobHome home;
  // No run has taken place yet, so the test makes the folder itself before it puts files there.
  bmtest::make_dirs(home.data("_tmp"));
  struct Case {
    const char* name;
    long age;
    bool kept;
  };
  // The ages 60 and 3700 seconds lie on either side of the limit for stale files. Uploads and
  // answers stay even after two hours. The last row shows that the prefix is not enough: f_ goes
  // with .txt, but p_ with .txt is kept.
  const Case cases[] = {{"p_old.pdf", 7200, false},   {"f_old.txt", 3700, false},   {"p_new.pdf", 60, true},
                        {"d_upload.csv", 7200, true}, {"t_answer.xml", 7200, true}, {"p_old.txt", 7200, true}};
  for (const Case& c : cases) {
    bmtest::write_file(home.data("_tmp/" + std::string(c.name)), "x");
    age(home.data("_tmp/" + std::string(c.name)), c.age);
  }
  // The job has nothing in its printjob element, so the element alone must be enough to start the
  // clearing.
  EXPECT_EQ(home.start(jobtest::job("")).exit_code, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bmtest::file_exists(home.data("_tmp/" + std::string(c.name))), c.kept);
  }
}

}  // namespace
