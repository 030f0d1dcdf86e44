// The question and notice boxes: buttons, icons, default button, empty caption, the bound of
// the notice text.
#include "app/boxes.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/msgbox.h"

using namespace platform;
using namespace core;

namespace {
// Stands in for the user: it answers each message box with a fixed answer and keeps the request
// for inspection. Each case makes its own Recorder, calls box_question or box_notice once, and
// then checks the one request seen and, for questions, the returned bool. The installed callback
// points at the Recorder, so the destructor removes it before the object goes.
class Recorder {
 public:
  explicit Recorder(BoxAnswer answer) {
    msgbox_set_answerer([this, answer](const BoxRequest& r) {
      seen.push_back(r);
      return answer;
    });
  }
  ~Recorder() { msgbox_set_answerer(nullptr); }
  std::vector<BoxRequest> seen;
};
}  // namespace

TEST(Boxes, QuestionIsYesNoWithTheChosenDefault) {
  struct Case {
    bool default_yes;
    BoxAnswer answer;
    bool want;
    BoxAnswer want_default;
  };
  const Case cases[] = {
      {true, BoxAnswer::kBoxYes, true, BoxAnswer::kBoxYes},
      {false, BoxAnswer::kBoxYes, true, BoxAnswer::kBoxNo},
      {true, BoxAnswer::kBoxNo, false, BoxAnswer::kBoxYes},
      {false, BoxAnswer::kBoxCancel, false, BoxAnswer::kBoxNo},  // anything but Yes is no
  };
  // The answer and the default vary independently, which shows that the default only preselects a
  // button and does not decide the result.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.default_yes) + "/" + std::to_string(int(c.answer)));
    Recorder rec(c.answer);
    EXPECT_EQ(box_question("Radera skrivaren?", c.default_yes), c.want);
    // Must be an ASSERT: with no request recorded, seen[0] below would be out of range.
    ASSERT_EQ(rec.seen.size(), 1u);
    const BoxRequest& r = rec.seen[0];
    EXPECT_EQ(r.text, "Radera skrivaren?");
    EXPECT_EQ(r.caption, "");
    EXPECT_EQ(r.buttons, BoxButtons::YesNo);
    EXPECT_EQ(r.icon, BoxIcon::Question);
    EXPECT_EQ(r.default_answer, int(c.want_default));
    EXPECT_TRUE(r.task_modal);
  }
}

TEST(Boxes, NoticeJoinsTextsWithin255) {
  struct Case {
    std::string text, appended, want;
  };
  // The bound holds for the joined text: 250 characters leave room for 5, so "bcdefghij" becomes
  // "bcdef". A text of 300 is itself cut to 255 and leaves no room for "b".
  const Case cases[] = {
      {"Kan inte \xf6ppna ", "users.t", "Kan inte \xf6ppna users.t"},
      {"only", "", "only"},
      {std::string(250, 'a'), "bcdefghij", std::string(250, 'a') + "bcdef"},
      {std::string(300, 'a'), "b", std::string(255, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want.size());
    Recorder rec(BoxAnswer::kBoxOk);
    box_notice(c.text, c.appended);
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].text, c.want);
    EXPECT_EQ(rec.seen[0].caption, "");
    EXPECT_EQ(rec.seen[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(rec.seen[0].buttons, BoxButtons::Ok);
  }
}
