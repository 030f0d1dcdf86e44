// The print dialog without a user: cancelled headless, scripted by tests and by the environment.
#include "platform/printdialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(PrintDialog, HeadlessScriptedAndAnswered) {
  unsetenv("BM_PRINTDIALOG_ANSWER");
  platform::PrinterChoice choice;
  // A name is already filled in before the first run, so the refusal without a display does not
  // depend on an empty choice.
  choice.device = "preset";
  EXPECT_FALSE(platform::printdialog_run(&choice, false)) << "no display: cancelled";

  setenv("BM_PRINTDIALOG_ANSWER", "cancel", 1);
  EXPECT_FALSE(platform::printdialog_run(&choice, true));
  setenv("BM_PRINTDIALOG_ANSWER", "office2", 1);
  ASSERT_TRUE(platform::printdialog_run(&choice, false));
  EXPECT_EQ(choice.device, "office2");
  // With the variable gone, the answers checked from here on can only come from the answerer set
  // below.
  unsetenv("BM_PRINTDIALOG_ANSWER");

  bool asked_setup = false;
  platform::printdialog_set_answerer([&](platform::PrinterChoice* c, bool setup) {
    asked_setup = setup;
    c->device = "chosen";
    c->driver = "drv";
    c->port = "socket://1.2.3.4";
    return true;
  });
  ASSERT_TRUE(platform::printdialog_run(&choice, true));
  EXPECT_TRUE(asked_setup);
  EXPECT_EQ(choice.device + "," + choice.driver + "," + choice.port, "chosen,drv,socket://1.2.3.4");
  // The answerer holds a reference to the local asked_setup, so it has to be taken away before the
  // test returns. An empty function does that, and the next run is cancelled again as at the
  // start.
  platform::printdialog_set_answerer({});
  EXPECT_FALSE(platform::printdialog_run(&choice, false));
}

}  // namespace
