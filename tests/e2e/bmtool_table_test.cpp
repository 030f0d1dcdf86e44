// bmtool table and b64x run as programs: dump, get, append, set, delete, from-xml on a
// fresh data directory, the errors that name their problem, and the codec through pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {
// The table description that tests copy into their own directory, so the shared test data stays
// untouched by the appends, sets and deletes below.
const std::string kUsersT = std::string(BM_TEST_DATA) + "/store/users.t";

// Runs bmtool once and returns exit code, stdout and stderr together. Each call is a new process,
// so a test sees only what an earlier command left on disk.
bmtest::RunResult tool(const bmtest::FreshHome& home, const std::vector<std::string>& args,
                       const std::string& input = {}) {
  bmtest::RunOptions o = home.options();
  o.input = input;
  return bmtest::run(bmtest::program_path("bmtool"), args, o);
}

// A data directory with users.t and two users.
void setup_users(const bmtest::FreshHome& home) {
  // The description has to be in place before the first append, which fails without it. The ASSERT
  // lines below leave only this helper when they fail; the calling test goes on.
  bmtest::make_dirs(home.data_dir());
  bmtest::write_file(home.data("users.t"), bmtest::read_file(kUsersT));
  ASSERT_EQ(tool(home, {"table", "append", "users.t", "ID=anna", "WORKST=W1", "INFO=Main & Co", "COUNT=7"}).exit_code,
            0);
  // Names the table without its extension to show that both spellings reach the same data. WORKST
  // and INFO are left out on purpose, and COUNT is too large for its field.
  ASSERT_EQ(tool(home, {"table", "append", "users", "ID=bo", "USE=1", "COUNT=70000"}).exit_code, 0);
}
}  // namespace

TEST(BmtoolTable, AppendDumpGetSetDelete) {
  bmtest::FreshHome home;
  setup_users(home);
  const std::string header = "ID\tWORKST\tINFO\tUSE\tCOUNT\n";
  auto r = tool(home, {"table", "dump", "users.t"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Fields that were not given come out empty, or 0 for USE. COUNT wraps at 16 bits: 70000 - 65536
  // = 4464.
  EXPECT_EQ(r.out, header + "anna\tW1\tMain & Co\t0\t7\nbo\t\t\t1\t4464\n");
  // the data file itself: count, then fixed-length records, line feeds for a new table
  std::string tab = bmtest::read_file(home.data("users.tab"));
  EXPECT_EQ(tab.substr(0, 2), "2\n");
  // Two bytes of count line, then two records of 39 bytes with one line feed each: 2 + 2 * 40 =
  // 82.
  EXPECT_EQ(tab.size(), 2u + 2 * (39 + 1));

  r = tool(home, {"table", "get", "users.t", "1", "INFO"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Main & Co\n");

  // Record numbers start at 1, so this changes bo. Two fields change in one call. The name is
  // given in UTF-8, where the first letter takes two bytes, but the file must hold it as one.
  EXPECT_EQ(tool(home, {"table", "set", "users.t", "2", "INFO=Åsa", "WORKST=W2"}).exit_code, 0);
  EXPECT_EQ(tool(home, {"table", "get", "users.t", "2", "INFO"}).out, "Åsa\n");
  EXPECT_NE(bmtest::read_file(home.data("users.tab")).find("\xC5sa"), std::string::npos);  // Windows-1252

  EXPECT_EQ(tool(home, {"table", "delete", "users.t", "1"}).exit_code, 0);
  r = tool(home, {"table", "dump", "users.t"});
  // Bo moves up to record 1 with the new fields, and USE and COUNT are as the append left them.
  EXPECT_EQ(r.out, header + "bo\tW2\tÅsa\t1\t4464\n");
}

TEST(BmtoolTable, ErrorsNameTheProblemAndWriteNothing) {
  bmtest::FreshHome home;
  setup_users(home);
  const std::string before = bmtest::read_file(home.data("users.tab"));
  // Two records exist, so 1 and 2 are the valid numbers and 0, 3 and x all fail alike. "ID=z"
  // before "NOPE=1" shows that a good field is not saved when a later one is bad, and "id" that
  // field names are case-sensitive.
  struct Case {
    std::vector<std::string> args;
    std::string message;  // part of stderr
  } cases[] = {
      {{"table", "get", "users.t", "3", "ID"}, "record 3 is out of range"},
      {{"table", "get", "users.t", "0", "ID"}, "record 0 is out of range"},
      {{"table", "get", "users.t", "x", "ID"}, "record x is out of range"},
      {{"table", "get", "users.t", "1", "NOPE"}, "unknown field 'NOPE'"},
      {{"table", "set", "users.t", "1", "ID=z", "NOPE=1"}, "unknown field 'NOPE'"},
      {{"table", "set", "users.t", "9", "ID=z"}, "record 9 is out of range"},
      {{"table", "set", "users.t", "1", "ID"}, "'ID' is not FIELD=VALUE"},
      {{"table", "append", "users.t", "ID=z", "id=1"}, "unknown field 'id'"},
      {{"table", "delete", "users.t", "5"}, "record 5 is out of range"},
      {{"table", "dump", "nothere.t"}, "cannot read the description nothere.t"},
      {{"table", "append", "nothere", "ID=1"}, "cannot read the description nothere"},
      {{"table", "from-xml", "/nonexistent/file.xml"}, "cannot read /nonexistent/file.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    auto r = tool(home, c.args);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Compared with the same snapshot after every case, so a command that reports its error but
    // still writes is caught.
    EXPECT_EQ(bmtest::read_file(home.data("users.tab")), before);
  }
  // The failed append to a table without description must not leave a new data file behind.
  EXPECT_FALSE(bmtest::file_exists(home.data("nothere.tab")));
  // A missing or unknown subcommand exits with 2, unlike the 1 of a command that was understood
  // but failed.
  EXPECT_EQ(tool(home, {"table"}).exit_code, 2);
  EXPECT_EQ(tool(home, {"table", "frobnicate", "users.t"}).exit_code, 2);
}

TEST(BmtoolTable, DirOptionAndFromXml) {
  bmtest::FreshHome home;
  bmtest::TempDir other;
  bmtest::write_file(other / "users.t", bmtest::read_file(kUsersT));
  // Only the other directory has a description, so the append can succeed only if --dir replaces
  // the data directory of the home.
  EXPECT_EQ(tool(home, {"--dir", other.path(), "table", "append", "users.t", "ID=x"}).exit_code, 0);
  EXPECT_TRUE(bmtest::file_exists(other / "users.tab"));
  EXPECT_FALSE(bmtest::file_exists(home.data("users.tab")));

  bmtest::write_file(other / "job.xml",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<vtable name=\"items\">"
                     "<tabledesc name=\"d\" fieldcount=\"2\" labelsize=\"4\">"
                     "<record><NAME>A</NAME><IDNO>1</IDNO><TYPE>C</TYPE><LEN>6</LEN><LABEL>A</LABEL></record>"
                     "<record><NAME>N</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>5.2</LEN><SPEC1>m</SPEC1>"
                     "<LABEL>N</LABEL></record></tabledesc>"
                     "<tabledata name=\"items\" recordcount=\"2\"><record><A>x &amp; y</A><N>-3.5</N></record>"
                     "<record><A/></record></tabledata></vtable>");
  auto r = tool(home, {"table", "from-xml", other / "job.xml"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The entity is decoded, and LEN 5.2 gives two decimals, so -3.5 prints as -3.50. The second
  // record has an empty A and no N at all; both dump as empty fields.
  EXPECT_EQ(r.out, "A\tN\nx & y\t-3.50\n\t\n");
  // The document breaks off inside a tag, before any field is described.
  bmtest::write_file(other / "bad.xml", "<vtable><tabledesc name=\"d\" fieldcount=\"1\"");
  r = tool(home, {"table", "from-xml", other / "bad.xml"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no table could be built"), std::string::npos);
}

TEST(BmtoolTable, SaveFailsCleanlyWhileAnotherProcessHoldsTheTable) {
  bmtest::FreshHome home;
  setup_users(home);
  const std::string before = bmtest::read_file(home.data("users.tab"));
  // The child reports through this pipe once it has tried the lock, so bmtool cannot start before
  // the lock is held.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    // Holds the lock our programs take on a table file while they write it.
    int fd = open(home.data("users.tab").c_str(), O_RDONLY);
    char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    // The lock lasts as long as the descriptor stays open, so the child must live until it is
    // killed.
    for (;;) pause();
  }
  // With the parent's write end closed, the read below returns 0 instead of blocking if the child
  // dies before reporting.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 'y');
  auto r = tool(home, {"table", "append", "users.t", "ID=carl"});
  kill(holder, SIGKILL);
  // Waiting for the child makes sure its descriptor is closed and the lock gone before the last
  // append.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("An error occured for file users.tab during SaveTableOperation. Please try again."),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Felkod 97"), std::string::npos);
  EXPECT_NE(r.err.find("could not save users.t"), std::string::npos);
  EXPECT_EQ(bmtest::read_file(home.data("users.tab")), before);
  // free again: the same command goes through
  EXPECT_EQ(tool(home, {"table", "append", "users.t", "ID=carl"}).exit_code, 0);
  EXPECT_NE(bmtest::read_file(home.data("users.tab")).find("carl"), std::string::npos);
}

TEST(BmtoolB64x, EncodeDecodeThroughPipes) {
  bmtest::FreshHome home;
  std::string bytes;
  // Mostly zero bytes, with values from the whole byte range at every seventh place, such as 7,
  // 133 and 252. The zeros also show that input and output are carried by length and not cut at
  // the first NUL.
  for (int i = 0; i < 300; ++i) bytes += char(i % 7 == 0 ? i : 0);
  struct Case {
    std::string options;
  } cases[] = {{"0"}, {"1"}, {"2"}, {"3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    auto enc = tool(home, {"b64x", "encode", "--options", c.options}, bytes);
    ASSERT_EQ(enc.exit_code, 0) << enc.err;
    // 300 bytes make 400 characters of plain base64, enough to need line breaks; only options 0
    // puts them in.
    EXPECT_EQ(enc.out.find("\r\n") != std::string::npos, c.options == "0");
    // '!' is not in the standard base64 alphabet, so it tells the output of options 2 and 3 from
    // the plain form.
    EXPECT_EQ(enc.out.find('!') != std::string::npos, c.options == "2" || c.options == "3");
    auto dec = tool(home, {"b64x", "decode", "--options", c.options}, enc.out);
    ASSERT_EQ(dec.exit_code, 0);
    EXPECT_EQ(dec.out, bytes);
  }
  // Without --options, short input gives plain base64 with no line end added.
  EXPECT_EQ(tool(home, {"b64x", "encode"}, "Man").out, "TWFu");
  EXPECT_EQ(tool(home, {"b64x", "decode"}, "TQ==").out, "M");
  EXPECT_EQ(tool(home, {"b64x", "encode", "--options", "9"}).exit_code, 2);
  EXPECT_EQ(tool(home, {"b64x", "sideways"}).exit_code, 2);
}
