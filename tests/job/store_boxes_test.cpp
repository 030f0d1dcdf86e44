// The boxes in which the programs show the storage layer's reports, and the save retry's answer.
#include "job/store_boxes.h"

#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "store/store_report.h"
#include "store/table.h"
#include "tests/support/test_support.h"

using namespace store;
using namespace job;

namespace {
// Records every box and answers from a script (then with Cancel).
class Boxes {
 public:
  // Answers are used up in order through next_; Cancel after the last one ends a retry question
  // instead of repeating it. The answerer points at this object, so the destructor has to remove
  // it.
  explicit Boxes(std::vector<platform::BoxAnswer> answers = {}) : answers_(std::move(answers)) {
    platform::msgbox_set_answerer([this](const platform::BoxRequest& r) {
      shown.push_back(r);
      return next_ < answers_.size() ? answers_[next_++] : platform::BoxAnswer::kBoxCancel;
    });
  }
  ~Boxes() { platform::msgbox_set_answerer({}); }
  std::vector<platform::BoxRequest> shown;

 private:
  std::vector<platform::BoxAnswer> answers_;
  size_t next_ = 0;
};

void expect_notice(const platform::BoxRequest& r, const char* caption, const char* text) {
  EXPECT_EQ(r.caption, caption);
  EXPECT_EQ(r.text, text);
  EXPECT_EQ(r.buttons, platform::BoxButtons::Ok);
  EXPECT_EQ(r.icon, platform::BoxIcon::Exclamation);
  EXPECT_TRUE(r.task_modal);
}
}  // namespace

TEST(StoreBoxes, ReportsAreShownAsNotices) {
  bmtest::ScopedContext ctx;
  // Connects the storage layer's reports to message boxes; without this call they stay silent, as
  // the last test shows.
  store_boxes_install();
  Boxes boxes;
  tb_error(TbResult::kSaveOpen);
  store_report_description_error(99);
  store_report_unknown_keyword("text here");
  // Stops the test on a wrong count, since the lines below index into shown.
  ASSERT_EQ(boxes.shown.size(), 3u);
  expect_notice(boxes.shown[0], "tb", "Felkod 97");
  expect_notice(boxes.shown[1], "scandata", "Error 99");
  expect_notice(boxes.shown[2], "", "text here");
}

TEST(StoreBoxes, ADamagedDescriptionIsShownWhileItIsRead) {
  bmtest::ScopedContext ctx;
  store_boxes_install();
  bmtest::write_file(ctx / "d.t", ">RECORD r F 1 L 9\nA 1 C 1 - x A\nB 2 C 1 - x B\n>NOSUCH text here\n");
  // Set up before tb_open, because the boxes come up while the description is being read.
  Boxes boxes;
  // The damage is reported, yet the table still opens.
  EXPECT_TRUE(tb_open("d.t"));
  ASSERT_EQ(boxes.shown.size(), 2u);
  expect_notice(boxes.shown[0], "scandata", "Error 99");
  expect_notice(boxes.shown[1], "", "text here");
}

TEST(StoreBoxes, TheSaveRetryAsksRetryOrCancel) {
  bmtest::ScopedContext ctx;
  store_boxes_install();
  Boxes boxes({platform::BoxAnswer::kBoxRetry, platform::BoxAnswer::kBoxCancel});
  // Retry gives true and Cancel gives false. Both boxes carry the same two buttons, so Retry can
  // still be chosen once the text no longer asks for it.
  EXPECT_TRUE(store_ask_retry_save("users.tab", 5, 4));
  EXPECT_FALSE(store_ask_retry_save("users.tab", 8, 4));
  ASSERT_EQ(boxes.shown.size(), 2u);
  const std::string text = "An error occured for file users.tab during SaveTableOperation.";
  for (const platform::BoxRequest& r : boxes.shown) {
    EXPECT_EQ(r.caption, "File error");
    EXPECT_EQ(r.buttons, platform::BoxButtons::RetryCancel);
    EXPECT_EQ(r.icon, platform::BoxIcon::Exclamation);
    EXPECT_TRUE(r.task_modal);
  }
  EXPECT_EQ(boxes.shown[0].text, text + " Please try again.");
  EXPECT_EQ(boxes.shown[1].text, text);
  // Three questions ask to try again, then the text stops asking.
  EXPECT_EQ(save_retry_text("p", 7, 4), "An error occured for file p during SaveTableOperation. Please try again.");
  // With 4 as the last argument, 5 and 7 still add "Please try again." while 8 drops it.
  EXPECT_EQ(save_retry_text("p", 8, 4), "An error occured for file p during SaveTableOperation.");
}

// Has no store_boxes_install on purpose, so it also relies on the installation of an earlier test
// not outlasting that test's context.
TEST(StoreBoxes, WithoutAReporterNothingIsShownAndASaveGivesUp) {
  bmtest::ScopedContext ctx;
  Boxes boxes;
  tb_error(TbResult::kSaveOpen);
  // False means give up, so a save with nobody to ask can't keep retrying. The scripted Cancel
  // would give false as well; only the empty list below proves that no box was shown.
  EXPECT_FALSE(store_ask_retry_save("users.tab", 5, 4));
  EXPECT_TRUE(boxes.shown.empty());
}
