// What the print server says about its queues: description, state, reasons and message, in
// the list and for one queue, against a private scheduler.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/spool.h"
#include "tests/support/cupsd.h"

namespace {

// Each test gets its own scheduler, so queues made in one are not there in another.
class SpoolState : public ::testing::Test {
 protected:
  void SetUp() override {
    BM_REQUIRE_TOOL("cupsd");
    for (const char* tool : {"lpadmin", "cupsdisable", "cupsreject"}) BM_REQUIRE_TOOL(tool);
    cupsd_ = std::make_unique<bmtest::PrivateCupsd>();
    ASSERT_TRUE(cupsd_->ok()) << cupsd_->error();
  }
  void tool(const std::string& name, const std::vector<std::string>& args) {
    // The scheduler's options are passed along so that the tool talks to the private server. A
    // nonzero exit is reported with the tool's error text.
    bmtest::RunResult r = bmtest::run(bmtest::tool_path(name), args, cupsd_->options());
    ASSERT_EQ(r.exit_code, 0) << name << ": " << r.err;
  }
  // The pointer leads into the caller's list and is valid only while that list lives unchanged;
  // null means no such queue.
  const platform::PrinterInfo* find(const std::vector<platform::PrinterInfo>& list, const std::string& name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.name == name; });
    return it == list.end() ? nullptr : &*it;
  }
  std::unique_ptr<bmtest::PrivateCupsd> cupsd_;
};

TEST_F(SpoolState, ListAndQueueTellDescriptionStateReasonsAndMessage) {
  ASSERT_FALSE(cupsd_->add_raw_queue("ready").empty());
  ASSERT_FALSE(cupsd_->add_raw_queue("halted").empty());
  ASSERT_FALSE(cupsd_->add_raw_queue("closed").empty());
  // A description with letters beyond ASCII: the server keeps UTF-8, we keep Windows-1252.
  tool("lpadmin", {"-p", "ready", "-D", "Lagrets skrivare \xC3\xA5\xC3\xA4\xC3\xB6"});
  tool("cupsdisable", {"-r", "Papper slut", "halted"});
  tool("cupsreject", {"closed"});

  // Stopped and not accepting are separate: "halted" still takes jobs, while "closed" refuses them
  // but stays idle.
  struct Case {
    const char* queue;
    platform::QueueState state;
    bool paused;
    const char* message;  // null: the server's own words, whatever they are
    bool accepting;
  } cases[] = {
      {"ready", platform::QueueState::kQueueIdle, false, "", true},
      {"halted", platform::QueueState::kQueueStopped, true, "Papper slut", true},
      {"closed", platform::QueueState::kQueueIdle, false, nullptr, false},
  };
  // Read once, after all the tools have run, so the list shows their changes.
  std::vector<platform::PrinterInfo> list = platform::spool_printers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    const platform::PrinterInfo* info = find(list, c.queue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->state, c.state);
    EXPECT_EQ(std::count(info->reasons.begin(), info->reasons.end(), "paused"), c.paused ? 1 : 0);
    // "none" is the IPP keyword for having no reasons, and must not appear as a reason itself.
    EXPECT_EQ(std::count(info->reasons.begin(), info->reasons.end(), "none"), 0);
    if (c.message) {
      EXPECT_EQ(info->message, c.message);
    }
    EXPECT_EQ(info->accepting, c.accepting);

    platform::QueueStatus s = platform::spool_queue_status(c.queue);
    EXPECT_TRUE(s.answered);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.state, c.state);
    // Both queries must give the same reasons in the same order.
    EXPECT_EQ(s.reasons, info->reasons);
    if (c.message) {
      EXPECT_EQ(s.message, c.message);
    }
    EXPECT_EQ(s.accepting, c.accepting);
  }
  // Each two-byte UTF-8 letter becomes one byte: C3 A5 turns into E5. The loop has already shown
  // that "ready" is in the list.
  EXPECT_EQ(find(list, "ready")->description, "Lagrets skrivare \xE5\xE4\xF6");
}

TEST_F(SpoolState, UnknownQueueAndNoServer) {
  platform::QueueStatus s = platform::spool_queue_status("nosuchqueue");
  // answered tells whether the server replied, found whether it knows the queue. An unknown queue
  // sets only the first, an unreachable server neither.
  EXPECT_TRUE(s.answered);
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.state, platform::QueueState::kQueueUnknown);
  platform::spool_set_server("127.0.0.1:1");  // nothing listens there
  s = platform::spool_queue_status("ready");
  EXPECT_FALSE(s.answered);
  EXPECT_FALSE(s.found);
  platform::spool_set_server(cupsd_->server());
}

}  // namespace
