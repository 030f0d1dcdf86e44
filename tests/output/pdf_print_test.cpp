// PDF print jobs: handles, the command text, the print lock between processes.
#include "output/pdf_print.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "app/context.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "tests/platform/registry_env.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace output;

namespace {
// Tests compare the printed file with this text byte for byte.
const char kPdf[] = "%PDF-1.4\n%%EOF\n";

// Another process holding the print lock for hold_ms (or until killed).
class LockHolder {
 public:
  // Returns only once the child holds the lock, or has failed to start, so a test can count on the
  // lock being taken from the next statement on. The byte sent through the pipe is the signal.
  LockHolder(const std::string& path, int hold_ms) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
      flock(fd, LOCK_EX);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(1);
      usleep(useconds_t(hold_ms) * 1000);  // the time the lock is held is what the test is about
      // _exit skips the test program's own cleanup in the forked copy. Ending the process closes
      // the descriptor, and that releases the flock.
      _exit(0);
    }
    char c;
    // The parent's write end must be closed before the read. Otherwise a child that died without
    // writing would leave the read waiting forever instead of returning 0.
    close(ready[1]);
    if (read(ready[0], &c, 1) != 1) pid_ = -1;
    close(ready[0]);
  }
  ~LockHolder() {
    // The check matters beyond tidiness: kill with -1 would signal every process the user may
    // reach. Waiting after the kill ensures the lock is gone before the next test starts.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

class PdfJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    // This state outlasts a single test, so TearDown puts it back to 0.
    vpdf_library_set_state(1);
    ASSERT_EQ(vprn_addprinter("FILEPDF", 0, "", 0, 0, "PdfOut", "", ctx / "out.pdf"), 0);
    ASSERT_EQ(vprn_addprinter("QUEUE", 0, "", 0, 0, "Office-Queue", "", "ipp://x"), 0);
    ASSERT_EQ(vprn_addprinter("DIALOG", 0, "", kPrDialogPrinter, 0, "Dlg", "", ""), 0);
    ASSERT_EQ(vprn_addpaper("A4", "F", "FILEPDF", "", 0), 0);
    ASSERT_EQ(vprn_addpaper("A4Q", "F", "QUEUE", "", 0), 0);
    bmtest::write_file(ctx / "in.pdf", kPdf);
  }
  void TearDown() override {
    // The answerers capture locals of the test body by reference, and those are gone by now.
    platform::msgbox_set_answerer({});
    vpdf_library_set_state(0);
  }
  bmtest::ScopedContext ctx;
};
}  // namespace

TEST_F(PdfJobs, CommandTextPairsInOrder) {
  struct Case {
    const char* printer;
    // COPIES appears in the text only above 1, so 0 and 1 copies give the same command.
    int copies;
    std::string text;
  } cases[] = {
      {"QUEUE", 1, "\"PRINTER=Office-Queue\",\"STRETCH=1\""},
      {"QUEUE", 0, "\"PRINTER=Office-Queue\",\"STRETCH=1\""},
      {"DIALOG", 3, "\"PRINTER=Dlg\",\"COPIES=3\",\"DIALOG=1\",\"STRETCH=1\""},
      {"FILEPDF", 2, "\"PRINTER=PdfOut\",\"COPIES=2\",\"STRETCH=1\",\"FILE=" + ctx / "out.pdf" + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    // A4 belongs to FILEPDF, but a printer named in the call takes precedence over the paper's.
    int h = vpdf_create(0, ctx / "in.pdf", c.copies, c.printer, "A4");
    ASSERT_GT(h, 0);
    EXPECT_EQ(vpdf_command_text(*vpdf_find(h)), c.text);
    vpdf_destroy(h);
    EXPECT_EQ(vpdf_find(h), nullptr);
  }
}

TEST_F(PdfJobs, CreateAnswersAndHandleWrap) {
  // The paper's printer when none is named; unknown paper or printer give 0.
  int h = vpdf_create(0, ctx / "in.pdf", 1, "", "A4");
  ASSERT_GT(h, 0);
  EXPECT_EQ(vpdf_find(h)->printer.name, "FILEPDF");
  EXPECT_EQ(vpdf_create(0, ctx / "in.pdf", 1, "", "NOPAPER"), 0);
  EXPECT_EQ(vpdf_create(0, ctx / "in.pdf", 1, "NOPRINTER", "A4"), 0);
  // A failed component: -1 when a PDF viewer is registered to print instead, except for a
  // PDF-file printer, which needs no print server; without a viewer the job is made (lp prints it).
  vpdf_library_set_state(2);
  {
    // Starts with no viewer registered. The file type and its open command are then added, and the
    // same call changes from a handle to -1.
    bmtest::PrivateXdg xdg;
    EXPECT_GT(vpdf_create(0, ctx / "in.pdf", 1, "QUEUE", "A4"), 0);
    ASSERT_TRUE(platform::reg_set(platform::RegRoot::ClassesRoot, ".pdf", "", "Test.PDF"));
    ASSERT_TRUE(
        platform::reg_set(platform::RegRoot::ClassesRoot, "Test.PDF\\shell\\open\\command", "", "viewer \"%1\""));
    EXPECT_EQ(vpdf_create(0, ctx / "in.pdf", 1, "QUEUE", "A4"), -1);
    EXPECT_GT(vpdf_create(0, ctx / "in.pdf", 1, "FILEPDF", "A4"), 0);
  }
  vpdf_library_set_state(1);
  EXPECT_EQ(vpdf_print(9999), 1);

  // Jobs made above still hold handles, and the wrap checks below need both the last number and 1
  // to be free.
  vpdf_destroyall();
  vpdf_set_next_handle(kPdfHandleWrap);
  EXPECT_EQ(vpdf_create(0, "a.pdf", 1, "", "A4"), kPdfHandleWrap);
  EXPECT_EQ(vpdf_create(0, "b.pdf", 1, "", "A4"), 1);
  vpdf_set_next_handle(kPdfHandleWrap);
  EXPECT_EQ(vpdf_create(0, "c.pdf", 1, "", "A4"), 2);  // 32760 and 1 are in use
}

TEST_F(PdfJobs, PrintsToFilePrinterAndRemovesTheLock) {
  int h = vpdf_create(0, ctx / "in.pdf", 1, "FILEPDF", "A4");
  ASSERT_GT(h, 0);
  EXPECT_EQ(vpdf_print(h), 0);
  EXPECT_EQ(bmtest::read_file(ctx / "out.pdf"), kPdf);
  EXPECT_FALSE(bmtest::file_exists(ctx / vpdf_lock_name()));
  EXPECT_EQ(vpdf_lock_name().rfind("_pidB", 0), 0u);
  EXPECT_GT(vpdf_lock_name().size(), 5u);
}

TEST_F(PdfJobs, LockHeldBrieflyIsHadWithoutMessage) {
  app().pdf_retries = 2;
  app().pdf_wait_ms = 500;
  int boxes = 0;
  // Cancel ends the attempt, so an unexpected box shows up as a wrong count and not as an endless
  // retry.
  platform::msgbox_set_answerer([&](const platform::BoxRequest&) { return ++boxes, platform::BoxAnswer::kBoxCancel; });
  // Attempts fall at about 0, 500 and 1000 ms. The lock goes after 800 ms, so the first two fail
  // and the third gets it.
  LockHolder holder(ctx / vpdf_lock_name(), 800);
  int h = vpdf_create(0, ctx / "in.pdf", 1, "FILEPDF", "A4");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(vpdf_print(h), 0);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(boxes, 0);
  EXPECT_GE(ms, 900);  // the third attempt, after two waits
  EXPECT_EQ(bmtest::read_file(ctx / "out.pdf"), kPdf);
}

TEST_F(PdfJobs, LockKeptAsksRetryCancel) {
  struct Case {
    int retries;
    std::vector<platform::BoxAnswer> answers;
    int boxes;
  } cases[] = {
      {1, {platform::BoxAnswer::kBoxRetry, platform::BoxAnswer::kBoxCancel}, 2},
      {1,
       {platform::BoxAnswer::kBoxRetry, platform::BoxAnswer::kBoxRetry, platform::BoxAnswer::kBoxRetry,
        platform::BoxAnswer::kBoxCancel},
       4},
      {0, {}, 0},  // no waits: the first failure gives up at once
  };
  // Held for a minute, far longer than all cases together with their 20 ms waits, so no attempt
  // can succeed by chance.
  LockHolder holder(ctx / vpdf_lock_name(), 60000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    app().pdf_retries = c.retries;
    app().pdf_wait_ms = 20;
    std::vector<platform::BoxRequest> shown;
    platform::msgbox_set_answerer([&](const platform::BoxRequest& r) {
      shown.push_back(r);
      // Once the listed answers run out the box is cancelled, so one box too many ends the loop
      // and fails the count below.
      return shown.size() <= c.answers.size() ? c.answers[shown.size() - 1] : platform::BoxAnswer::kBoxCancel;
    });
    int h = vpdf_create(0, ctx / "in.pdf", 1, "FILEPDF", "A4");
    EXPECT_EQ(vpdf_print(h), kPdfNoLock);
    // The job survives the failed print and keeps the result until it is destroyed.
    EXPECT_EQ(vpdf_find(h)->result, kPdfNoLock);
    ASSERT_EQ(int(shown.size()), c.boxes);
    std::string base = "An queue error occured while printing. (Ref. file " + vpdf_lock_name() + ").";
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].caption, "Print error");
      EXPECT_EQ(shown[i].buttons, platform::BoxButtons::RetryCancel);
      // The first three boxes invite another try and the fourth does not, which is why one case
      // answers Retry three times.
      EXPECT_EQ(shown[i].text, i < 3 ? base + " Please try again." : base);
    }
    vpdf_destroy(h);
  }
  EXPECT_FALSE(bmtest::file_exists(ctx / "out.pdf"));
}
