// The spooler backend against a private scheduler: raw jobs byte for byte, files, lists.
#include "platform/spool.h"

#include <gtest/gtest.h>

#include "tests/support/cupsd.h"

namespace {

// Makes the test data: 7 is odd, so each run of 256 bytes holds every byte value once, and i / 256
// shifts each run by one. Byte 0 is 0 and byte 256 is (1792 + 1) & 0xFF = 1, so a lost or swapped
// run shows. The tests send such data as raw jobs in pieces or as a file to a private scheduler
// and compare what its queue puts out. The others cover refusals, the printer list and the paper
// size.
std::string all_bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

class SpoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BM_REQUIRE_TOOL("cupsd");
    BM_REQUIRE_TOOL("lpadmin");
    cupsd_ = std::make_unique<bmtest::PrivateCupsd>();
    ASSERT_TRUE(cupsd_->ok()) << cupsd_->error();
  }
  std::unique_ptr<bmtest::PrivateCupsd> cupsd_;
};

TEST_F(SpoolTest, RawJobsArriveByteForByteWhateverTheChunks) {
  ASSERT_FALSE(cupsd_->add_raw_queue("lab1").empty()) << cupsd_->error_log();
  struct Case {
    const char* what;
    size_t size;
    size_t chunk;
  };
  // 70000 bytes go as 65533 and 4467; 5000 bytes in sevens take 715 writes, the last of 2 bytes.
  const Case cases[] = {
      {"one byte", 1, 1},
      {"every byte value", 256, 256},
      {"pieces of the pass-through size", 70000, 65533},
      {"small pieces", 5000, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string data = all_bytes(c.size);
    int job = platform::spool_raw_start("lab1", "F\xF6ljesedel \xE5\xE4\xF6");  // Windows-1252
    ASSERT_GT(job, 0) << platform::spool_last_error();
    for (size_t at = 0; at < data.size(); at += c.chunk)
      ASSERT_TRUE(platform::spool_raw_write(job, data.data() + at, std::min(c.chunk, data.size() - at)));
    ASSERT_TRUE(platform::spool_raw_end(job)) << platform::spool_last_error();
    // The size is compared first, so a short output shows the scheduler's log. The contents are
    // compared inside EXPECT_TRUE, which keeps up to 70000 raw bytes out of the failure message.
    std::string got = cupsd_->wait_for_output("lab1", data.size());
    ASSERT_EQ(got.size(), data.size()) << cupsd_->error_log();
    EXPECT_TRUE(got == data);
  }
}

TEST_F(SpoolTest, UnknownQueueRefusesTheJob) {
  EXPECT_EQ(platform::spool_raw_start("nosuchqueue", "x"), 0);
  EXPECT_FALSE(platform::spool_last_error().empty());
  EXPECT_FALSE(platform::spool_raw_job("nosuchqueue", "x", "abc"));
  // No job with this number was started here, so both writing and ending must report failure.
  EXPECT_FALSE(platform::spool_raw_write(12345, "a", 1));
  EXPECT_FALSE(platform::spool_raw_end(12345));
  EXPECT_FALSE(platform::spool_printer_exists("nosuchqueue"));
  EXPECT_EQ(platform::spool_print_file("nosuchqueue", BM_SOURCE_DIR "/CMakeLists.txt", "t"), 0);
}

TEST_F(SpoolTest, PrinterListDefaultAndPaper) {
  ASSERT_FALSE(cupsd_->add_raw_queue("alpha").empty());
  // The second argument makes beta the default. It must then lead the list, although it was added
  // last and sorts after alpha.
  ASSERT_FALSE(cupsd_->add_raw_queue("beta", true).empty());
  EXPECT_EQ(platform::spool_default_printer(), "beta");
  auto list = platform::spool_printers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "beta");
  EXPECT_TRUE(list[0].is_default);
  EXPECT_EQ(list[1].name, "alpha");
  EXPECT_NE(list[1].port.find("alpha.prn"), std::string::npos) << list[1].port;
  EXPECT_TRUE(platform::spool_printer_exists("alpha"));
  // The zeros make a call that fills in nothing fail. The expected numbers are tenths of a
  // millimetre: A4 is 210 by 297 mm.
  int w = 0, l = 0;
  platform::spool_paper_size("alpha", &w, &l);
  EXPECT_EQ(w, 2100);
  EXPECT_EQ(l, 2970);
}

TEST_F(SpoolTest, PrintFileSendsTheFileAndCancelSendsNothing) {
  ASSERT_FALSE(cupsd_->add_raw_queue("files").empty());
  bmtest::TempDir tmp;
  // The header looks like PDF but the rest is not, so the body arrives unchanged only if no filter
  // tries to convert it; the raw option below asks for that.
  std::string body = "%PDF-1.4 not really\n" + all_bytes(300);
  bmtest::write_file(tmp / "doc.bin", body);
  ASSERT_GT(platform::spool_print_file("files", tmp / "doc.bin", "R\xE4kning", {{"copies", "1"}, {"raw", "true"}}), 0)
      << platform::spool_last_error();
  EXPECT_TRUE(cupsd_->wait_for_output("files", body.size()) == body);

  int job = platform::spool_raw_start("files", "dropped");
  ASSERT_GT(job, 0);
  ASSERT_TRUE(platform::spool_raw_write(job, "partial", 7));
  platform::spool_raw_cancel(job);
  // A cancelled job is gone, so ending it fails; the output must still be the first file, without
  // "partial".
  EXPECT_FALSE(platform::spool_raw_end(job));
  EXPECT_TRUE(cupsd_->wait_for_output("files", body.size()) == body);
}

}  // namespace
