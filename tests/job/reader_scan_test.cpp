// The job reader over whole documents: the scan window, content readers, tables and the
// result codes that end a reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/job_state.h"
#include "job/job_reader.h"
#include "job/job_reader_internal.h"
#include "store/table.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;
using namespace job;

namespace {

// The log is a copied text, but doc points at the live document of the job, so it has to be
// examined before another reading starts.
struct Outcome {
  JobResult code;
  std::string log;
  JobDocument* doc;
};

// Runs one reading from a file in the context's data directory and gathers what it left behind.
// jr_read_job reports through the shared job state, so the code is collected from there.
Outcome read_job(const bmtest::ScopedContext& ctx, const std::string& text) {
  bmtest::write_file(ctx / "job.brindlemarch", text);
  // Cleared first because the outcome is read from this same field; a code left by earlier work
  // would otherwise look like the result of this reading.
  job_run().result_code = JobResult::kJobOk;
  jr_read_job(ctx / "job.brindlemarch");
  // A reading without complaints may write no log at all, which counts as empty text.
  std::string log = bmtest::file_exists(ctx / "plog.txt") ? bmtest::read_file(ctx / "plog.txt") : "";
  return {job_run().result_code, log, &job_document()};
}

// A complete table with one field and two records. The %s is replaced by table() through a text
// search, not by a print function. Description and data are both called "t", so a table that turns
// up under another name got it from the vtable tag or from the reader's default.
const char kTable[] =
    "<vtable name=\"%s\"><tabledesc name=\"t\" fieldcount=\"1\" labelsize=\"2\">"
    "<record><NAME>A</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>8</LEN><LABEL>a</LABEL></record></tabledesc>"
    "<tabledata name=\"t\" recordcount=\"2\"><record><A>one</A></record><record><A>two</A></record></tabledata>"
    "</vtable>";

std::string table(const std::string& name) {
  std::string t = kTable;
  t.replace(t.find("%s"), 2, name);
  return t;
}

TEST(ReaderScan, ResultCodesAndLogLines) {
  // 600 blanks are more than two of the reader's 255-byte chunks, so the padded case has to get
  // past whole chunks without a tag in them.
  std::string padding(600, ' ');
  struct Case {
    const char* label;
    std::string text;
    int code;
    const char* log;  // a line that must be in the log, or ""
  };
  // A code element outside printjob is ignored and gives 0. The pdf case announces 5000 characters
  // but the document ends long before that, which is reported as 1005. The unfinished table is cut
  // after 120 characters, inside its description, and gives 1010, while a closed vtable with
  // unusable content gives 1007.
  const Case cases[] = {
      {"empty document", "", 0, ""},
      {"only outside printjob", "<?xml version=\"1.0\"?><liveprint><code>^XA</code></liveprint>", 0, ""},
      {"syntax error", "<liveprint><printjob><code name=\"x\"", 1009, "SYNTAX ERROR\n\r14 >> <code name=\"x\""},
      {"tag longer than the window", "<liveprint " + std::string(600, 'a') + "=\"1\">", 1009, "SYNTAX ERROR"},
      {"version gate", "<liveprint><printjob><code name=\"lbl\" progver=\"2.10\">^XA</code>", 1004,
       "requires software version 2.10"},
      {"counted content short", "<liveprint><printjob><pdf name=\"a.pdf\" length=\"5000\">QUJD</pdf>", 1005,
       "TOO MUCH DATA"},
      {"unfinished table", "<liveprint><printjob>" + table("data").substr(0, 120), 1010, ""},
      {"table that cannot be built",
       "<liveprint><printjob><vtable><tabledesc name=\"t\" fieldcount=\"0\"><nonsense/></vtable></printjob>", 1007,
       "Could not create xmltable"},
      {"blank padding between tags", "<liveprint>" + padding + "<printjob>" + padding + "</printjob></liveprint>", 0,
       ""},
      {"greater-than outside tags", "<liveprint> a > b <printjob> c > d </printjob></liveprint>", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext ctx;
    Outcome o = read_job(ctx, c.text);
    EXPECT_EQ(int(o.code), c.code);
    if (*c.log) {
      EXPECT_NE(o.log.find(c.log), std::string::npos) << o.log;
    }
    EXPECT_EQ(o.doc->file, nullptr);  // closed whenever the reading ends
  }
}

TEST(ReaderScan, MissingJobFile) {
  bmtest::ScopedContext ctx;
  job_run().result_code = JobResult::kJobOk;
  jr_read_job(ctx / "nothing.brindlemarch");
  // A file that is not there has a code of its own, distinct from an empty document, which ends
  // with kJobOk.
  EXPECT_EQ(job_run().result_code, JobResult::kJobFileMissing);
}

TEST(ReaderScan, TablesAcrossChunkBoundaries) {
  // Shift the table through every position of a 255-byte chunk so that "</vtable>" straddles
  // reads at every offset.
  for (size_t shift = 0; shift < 260; shift += 7) {
    // The shift runs from 0 to 259 in steps of 7, so the 38 runs spread the table's start over
    // slightly more than one chunk.
    SCOPED_TRACE(shift);
    bmtest::ScopedContext ctx;
    // The second table loses its opening tag, everything up to the first ">", and gets a bare
    // <vtable> instead. It has to come out under the name "data", which is therefore what the
    // reader uses when no name is given.
    std::string text = "<liveprint><printjob>" + std::string(shift, '\n') + table("items") + "<vtable>" +
                       table("data").substr(table("data").find('>') + 1) + "</printjob></liveprint>";
    Outcome o = read_job(ctx, text);
    EXPECT_EQ(o.code, JobResult::kJobOk);
    // tb_find is asked for the name with ".t" added, so the tables from the job can be found under
    // the same kind of name as the stored ones.
    TableHandle items = tb_find("items.t");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(tb_used(items), 2);
    TableHandle data = tb_find("data.t");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(o.doc->data_table, data);
    EXPECT_EQ(o.doc->data_table_name, "data");
    EXPECT_EQ(tb_first(data), TbResult::kOk);
    EXPECT_EQ(tb_get(data, "A"), "one");
  }
}

TEST(ReaderScan, LongTableNamesAreCut) {
  bmtest::ScopedContext ctx;
  // The name has 30 characters and is cut to the first 23, "a" to "w". The document's record of
  // the name and the name the table is found under must be cut alike, or later lookups would miss
  // it.
  Outcome o = read_job(ctx, "<liveprint><printjob>" + table("abcdefghijklmnopqrstuvwxyz0123") + "</printjob>");
  EXPECT_EQ(o.code, JobResult::kJobOk);
  EXPECT_EQ(o.doc->data_table_name, "abcdefghijklmnopqrstuvw");
  EXPECT_NE(tb_find("abcdefghijklmnopqrstuvw.t"), nullptr);
}

TEST(ReaderScan, ParametersKeepTheirValues) {
  bmtest::ScopedContext ctx;
  // The second codeoutput names only user and count. It sets its whole group of parameters again,
  // so printer and name, given earlier, become empty instead of keeping their old values. The
  // formtype comes from the inner code tag, is not part of that group and survives.
  Outcome o = read_job(ctx,
                       "<liveprint><printjob><codeoutput name=\"n\" user=\"u\" printer=\"P\" language=\"zpl\" "
                       "target=\"t\" layout=\"l\"><code name=\"c\" formtype=\"T\">A &amp; B</code>"
                       "</codeoutput><codeoutput user=\"v\" count=\"3\"></codeoutput></printjob>");
  EXPECT_EQ(o.code, JobResult::kJobOk);
  const JobParameters& p = o.doc->parameters;
  EXPECT_EQ(p.user, "v");
  EXPECT_EQ(p.printer, "");  // overwritten with the empty text
  EXPECT_EQ(p.copies, 3);
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.formtype, "T");  // not read by codeoutput
  // Element content has its entities decoded too: "&amp;" arrives as a single "&".
  EXPECT_EQ(o.doc->ContentBuffer, "A & B");
}

TEST(ReaderScan, CountedContentLeavesTheRestReadable) {
  // The payload ends inside the buffered window; the tags after it must still be read.
  bmtest::ScopedContext ctx;
  // The length counts the encoded characters, four for QUJD. Taking more than that from the window
  // would swallow the start of the closing tag or of the table that follows.
  Outcome o = read_job(ctx,
                       "<liveprint><printjob><generic name=\"x.txt\" command=\"new\" length=\"4\">QUJD</generic>"
                       "<vtable>" +
                           table("data").substr(table("data").find('>') + 1) + "</printjob></liveprint>");
  EXPECT_EQ(o.code, JobResult::kJobOk);
  EXPECT_NE(tb_find("data.t"), nullptr);
  // The path is worked out and kept even though the command "new" creates no file, so a filled
  // stored_file does not prove that there is something to read.
  EXPECT_NE(o.doc->stored_file.find("/_tmp/f_"), std::string::npos);
  EXPECT_FALSE(bmtest::file_exists(o.doc->stored_file));  // "new" writes nothing
}

TEST(ReaderScan, LocalTemplateHeaderWhateverTheSize) {
  // The header tag of a local template file names the output; its content is taken only
  // when it fits the content buffer.
  struct Case {
    const char* label;
    size_t body_size;
    bool content_kept;
  };
  const Case cases[] = {{"small file", 10, true}, {"file larger than the buffer", 70000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext ctx;
    std::string body(c.body_size, 'x');
    bmtest::write_file(ctx / "local.vfc",
                       "<vformcode name=\"loc\" formtype=\"T\" labeltype=\"A\">" + body + "</vformcode>");
    // The job's tag carries the file's name and the language but no content. After the reading the
    // name parameter is "loc", from the header inside the file, and no longer "local.vfc".
    Outcome o = read_job(ctx,
                         "<liveprint><printjob><codetemplate name=\"local.vfc\" location=\"client\" "
                         "language=\"zpl\"></codetemplate></printjob></liveprint>");
    EXPECT_EQ(o.code, JobResult::kJobOk);
    const JobParameters& p = o.doc->parameters;
    EXPECT_EQ(p.name, "loc");
    EXPECT_EQ(p.formtype, "T");
    EXPECT_EQ(p.labeltype, "A");
    // For the large file the content is dropped as a whole, not cut to size, while the header's
    // parameters above are kept and the result stays kJobOk.
    EXPECT_EQ(o.doc->ContentBuffer, c.content_kept ? body : "");
  }
}

TEST(ReaderScan, ContentThatCannotGrow) {
  const std::string big(150000, 'x');
  struct Case {
    const char* label;
    std::string body;
  };
  // One case for each kind of content reader: text, table and form. In the last two the bulk sits
  // in an attribute, which shows that the raw element has to fit the buffer before anything in it
  // is interpreted.
  const Case cases[] = {
      {"text content", "<code>" + big + "</code>"},
      {"table content", "<vtable><tabledesc name=\"" + big + "\"></tabledesc></vtable>"},
      {"form content", "<formtemplate><vformat name=\"" + big + "\"></vformat></formtemplate>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext ctx;
    // 150000 characters against a limit of 100000: the buffer can start to grow but cannot reach
    // the size it needs. The limit is set after the context is made because it lasts only as long
    // as that context.
    jr_set_buffer_limit(100000);
    Outcome o = read_job(ctx, "<liveprint><printjob>" + c.body + "</printjob>");
    // Zero takes the limit away again.
    jr_set_buffer_limit(0);
    EXPECT_EQ(o.code, JobResult::kJobTooMuchData);
    EXPECT_NE(o.log.find("TOO MUCH DATA"), std::string::npos);
    EXPECT_EQ(o.doc->file, nullptr);
  }
}

TEST(ReaderScan, BufferLimitEndsWithItsContext) {
  // A limit set for one run is gone once that context is released: the next run grows as it
  // needs.
  const std::string job = "<liveprint><printjob><code>" + std::string(150000, 'x') + "</code></printjob>";
  {
    bmtest::ScopedContext ctx;
    jr_set_buffer_limit(100000);
    // Shows that the limit really stops this job; without that the second half of the test would
    // prove nothing.
    EXPECT_EQ(read_job(ctx, job).code, JobResult::kJobTooMuchData);
  }
  bmtest::ScopedContext ctx;
  // Only the one code is ruled out. What else the job ends with does not matter here, as the
  // question is whether the old limit still applies.
  EXPECT_NE(read_job(ctx, job).code, JobResult::kJobTooMuchData);
}

TEST(ReaderScan, TemplateAndFormOutputKeepTheCurrentFolder) {
  // Names relative to the current folder (the crash and warning files, "CWD:" paths) mean the
  // same folder before, during and after printing: no output changes it.
  const std::string form =
      "<formtemplate name=\"f\"><vformat name=\"f\" formtype=\"F\"><form name=\"MAIN\" "
      "rows=\"0\" size=\"0\"></form></vformat></formtemplate>";
  const std::string code = "<codetemplate name=\"c\" formtype=\"T\">^XA</codetemplate>";
  for (const std::string& output : {form, code}) {
    SCOPED_TRACE(output);
    bmtest::ScopedContext ctx;
    // An empty folder that is neither the data directory nor the one the test was started in, so a
    // change to either would be noticed.
    bmtest::TempDir here;
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process, hence the saved path above and the return
    // to it below.
    std::filesystem::current_path(here.path());
    Outcome o = read_job(ctx, "<liveprint><printjob>" + table("data") + output + "</printjob></liveprint>");
    // Without a printer the output ends in this log line. It proves that the printing code was
    // reached, so the check of the folder is not passed by output that never ran.
    EXPECT_NE(o.log.find("Can't open printer"), std::string::npos) << o.log;  // the output ran
    const std::filesystem::path during = std::filesystem::current_path();
    // Put back before the final check and before the temporary folder goes out of scope, so later
    // tests do not start in a folder that has been removed.
    std::filesystem::current_path(before);
    // Compares the folders themselves, not their spelling, so a path that leads through a symbolic
    // link still matches.
    EXPECT_TRUE(std::filesystem::equivalent(during, here.path()));
  }
}

TEST(ReaderScan, ParametersAreCutToTheirBounds) {
  // Checked while compiling, so a changed bound stops the build before any test runs.
  static_assert(jr_parameter_bound("name") == 255 && jr_parameter_bound("user") == 50 &&
                jr_parameter_bound("printer") == 20 && jr_parameter_bound("language") == 21);
  const ParameterAttribute all[] = {"name",     "user",   "printer", "language", "formtype",    "labeltype", "progver",
                                    "location", "target", "layout",  "command",  "compression", "returnuri"};
  // Ties the list above to the table of bounds: an attribute added to the table but not here fails
  // at once.
  ASSERT_EQ(std::size(all), std::size(kParameterBounds));
  for (const ParameterAttribute& a : all) {
    SCOPED_TRACE(std::string(a.name));
    std::string tag_name;
    AttributeTable attributes;
    jr_parse_tag("<pdf " + std::string(a.name) + "=\"" + std::string(300, 'v') + "\">", tag_name, attributes, nullptr);
    // The value of 300 characters is cut twice, first by the parser to kAttrTextMax and then to
    // the parameter's own bound, so the smaller one decides: for user that is 50.
    EXPECT_EQ(jr_parameter(attributes, a).size(), std::min(a.bound, kAttrTextMax));
    // An empty attribute table makes the lookup use the fallback, which is held to the same bound
    // as a value from the job.
    EXPECT_EQ(jr_parameter(AttributeTable{}, a, "fallback"), std::string("fallback").substr(0, a.bound));
  }
}

TEST(ReaderScan, TruncatedDocumentsAlwaysEnd) {
  // Every cut of a real job ends the reading with one of the reader's codes.
  std::string whole = bmtest::read_file(std::string(BM_SOURCE_DIR) + "/demo/jobs/articles.brindlemarch") +
                      bmtest::read_file(std::string(BM_SOURCE_DIR) + "/demo/jobs/invoice.brindlemarch");
  // kJobFileMissing is left out on purpose, since the file exists at every cut. kJobNoPrinter is
  // in because a cut late enough lets output start with no printer to be opened.
  const JobResult allowed[] = {JobResult::kJobOk,        JobResult::kJobVersion,     JobResult::kJobTooMuchData,
                               JobResult::kJobNoPrinter, JobResult::kJobTableBuild,  JobResult::kJobStoreDocument,
                               JobResult::kJobSyntax,    JobResult::kJobTableContent};
  // The first cut is the empty document; the step of 97 keeps the number of runs moderate while
  // the cuts fall at varying places in the tags and payloads.
  for (size_t cut = 0; cut < whole.size(); cut += 97) {
    SCOPED_TRACE(cut);
    bmtest::ScopedContext ctx;
    Outcome o = read_job(ctx, whole.substr(0, cut));
    EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), o.code), std::end(allowed)) << int(o.code);
    // However early the text stops, the reader has to close the job file itself.
    EXPECT_EQ(o.doc->file, nullptr);
  }
}

TEST(ReaderScan, PayloadIsStoredDecoded) {
  struct Case {
    const char* label;
    std::string element;
    const char* prefix;
    const char* content;
  };
  const Case cases[] = {
      {"pdf", "<pdf name=\"a.pdf\" command=\"save\" length=\"8\">JVBERi0x</pdf>", "p_", "%PDF-1"},
      // characters outside the alphabet are skipped by the decoder
      {"generic", "<generic name=\"../../n.txt\" command=\"save\" length=\"10\">QUJD\nREVG</generic>", "f_", "ABCDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::ScopedContext ctx;
    Outcome o = read_job(ctx, "<liveprint><printjob>" + c.element + "</printjob></liveprint>");
    EXPECT_EQ(o.code, JobResult::kJobOk);
    // The element decides the prefix, p_ for pdf and f_ for generic, and the file lies directly in
    // _tmp even when the name in the job leads through other folders.
    EXPECT_EQ(o.doc->stored_file.rfind(ctx.dir() + "/_tmp/" + c.prefix, 0), 0u) << o.doc->stored_file;
    // The file holds decoded bytes: the 8 characters JVBERi0x become the 6 of "%PDF-1".
    EXPECT_EQ(bmtest::read_file(o.doc->stored_file), c.content);
  }
}

}  // namespace
