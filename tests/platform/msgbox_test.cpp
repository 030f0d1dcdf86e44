// Message boxes without a display: default answers, the log sink, the scripted answerer and
// the answer script of the environment.
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace platform;

TEST(MsgBox, HeadlessTakesTheDefaultAndLogsTheText) {
  std::vector<std::string> logged;
  msgbox_set_log_sink([&](const std::string& line) { logged.push_back(line); });
  struct Case {
    BoxButtons buttons;
    BoxAnswer want;
    const char* word;
  };
  const Case cases[] = {
      {BoxButtons::Ok, BoxAnswer::kBoxOk, "ok"},
      {BoxButtons::OkCancel, BoxAnswer::kBoxCancel, "cancel"},
      {BoxButtons::YesNo, BoxAnswer::kBoxNo, "no"},
      {BoxButtons::YesNoCancel, BoxAnswer::kBoxCancel, "cancel"},
      {BoxButtons::RetryCancel, BoxAnswer::kBoxCancel, "cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    logged.clear();
    BoxRequest r;
    r.caption = "tb";
    r.text = "Felkod 302\nrad tv\xe5";
    r.buttons = c.buttons;
    r.default_answer = int(BoxAnswer::kBoxYes);  // a default button does not answer for an absent user
    testing::internal::CaptureStderr();
    EXPECT_EQ(msgbox_show(r), c.want);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], std::string("message box [tb] Felkod 302 rad tv\xe5 -> ") + c.word);
    // stderr gets the same line in UTF-8.
    EXPECT_EQ(err, std::string("message box [tb] Felkod 302 rad tv\xc3\xa5 -> ") + c.word + "\n");
  }
  msgbox_set_log_sink(nullptr);
}

TEST(MsgBox, ScriptedAnswererStandsInForTheUser) {
  std::vector<BoxRequest> seen;
  msgbox_set_answerer([&](const BoxRequest& r) {
    seen.push_back(r);
    return seen.size() == 1 ? BoxAnswer::kBoxRetry : BoxAnswer::kBoxYes;
  });
  BoxRequest a;
  a.text = "first";
  a.buttons = BoxButtons::RetryCancel;
  BoxRequest b;
  b.text = "second";
  b.buttons = BoxButtons::YesNo;
  b.icon = BoxIcon::Question;
  EXPECT_EQ(msgbox_show(a), BoxAnswer::kBoxRetry);
  EXPECT_EQ(msgbox_show(b), BoxAnswer::kBoxYes);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].text, "second");
  EXPECT_EQ(seen[1].icon, BoxIcon::Question);
  msgbox_set_answerer(nullptr);

  testing::internal::CaptureStderr();
  EXPECT_EQ(msgbox_show(b), BoxAnswer::kBoxNo);  // back to the headless default
  testing::internal::GetCapturedStderr();
}

TEST(MsgBoxDeathTest, EnvironmentScriptAnswersInOrder) {
  // A fresh process, so that the script is read from the environment set here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("BM_MSGBOX_ANSWERS", "retry,yes,bogus", 1);
  EXPECT_EXIT(
      {
        BoxRequest rc;
        rc.buttons = BoxButtons::RetryCancel;
        BoxRequest yn;
        yn.buttons = BoxButtons::YesNo;
        int a = int(msgbox_show(rc));
        int b = int(msgbox_show(yn));
        int c = int(msgbox_show(yn));  // an unknown word takes the default
        int d = int(msgbox_show(rc));  // the script is used up: defaults again
        std::fprintf(stderr, "answers %d %d %d %d\n", a, b, c, d);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "answers 4 6 7 2");
  unsetenv("BM_MSGBOX_ANSWERS");
}
