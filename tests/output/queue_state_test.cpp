// The state of a print queue before output goes to it: the log line a stopped queue or a
// printer's problem gets, and the devices that look (a queue) or do not (a PDF file, a stream).
#include <gtest/gtest.h>

#include "output/print_device.h"
#include "output/print_device_backends.h"
#include "output/printer_state.h"
#include "output/settings.h"
#include "platform/gdi_recording.h"
#include "tests/support/test_support.h"

using namespace output;

namespace {

// Builds the status of a queue that was found and did answer, as both flags are set here. The case
// of an unknown queue therefore can't use this helper and takes a plain QueueStatus{} instead.
platform::QueueStatus status(platform::QueueState state, std::vector<std::string> reasons, std::string message = {},
                             bool accepting = true) {
  platform::QueueStatus s;
  s.answered = s.found = true;
  s.state = state;
  s.reasons = std::move(reasons);
  s.message = std::move(message);
  s.accepting = accepting;
  return s;
}

// An empty line means there is nothing to log. Idle and processing queues can still get a line:
// media-empty-error is a problem, while cups-waiting-for-job-completed is not. Reasons are joined
// by commas and the message follows in quotes, so "paused" with "Paper out" reads: is stopped:
// paused "Paper out". A queue that accepts no jobs counts as a problem even without a reason, and
// its ending changes, since the job can't wait there.
TEST(QueueState, LineNamesThePrinterTheQueueAndTheReason) {
  struct Case {
    const char* what;
    platform::QueueStatus status;
    std::string line;
  } cases[] = {
      {"ready", status(platform::QueueState::kQueueIdle, {}), ""},
      {"printing", status(platform::QueueState::kQueueProcessing, {"cups-waiting-for-job-completed"}), ""},
      {"stopped", status(platform::QueueState::kQueueStopped, {"paused"}, "Paper out"),
       "Printer LASER (queue office) is stopped: paused \"Paper out\"; the job waits in the queue"},
      {"paper out", status(platform::QueueState::kQueueIdle, {"media-empty-error"}),
       "Printer LASER (queue office) reports a problem: media-empty-error; the job waits in the queue"},
      {"several",
       status(platform::QueueState::kQueueProcessing, {"media-jam-error", "door-open-report", "offline-report"}),
       "Printer LASER (queue office) reports a problem: media-jam-error,door-open-report,offline-report; the job "
       "waits in the queue"},
      {"stopped for nothing said", status(platform::QueueState::kQueueStopped, {}),
       "Printer LASER (queue office) is stopped; the job waits in the queue"},
      {"takes no jobs", status(platform::QueueState::kQueueIdle, {}, "Rejecting Jobs", false),
       "Printer LASER (queue office) reports a problem \"Rejecting Jobs\"; the queue accepts no jobs"},
      {"unknown queue", platform::QueueStatus{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(queue_state_line("LASER", "office", c.status), c.line);
  }
}

class QueueStateDevice : public ::testing::Test {
 protected:
  // Replaces the spooler, the paper size and the drawing surface with stubs, so that opening a
  // device needs no real printer. The paper P names the font STD, which is added before it.
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    vprn_addfont("STD", "", nullptr);
    vprn_addpaper("P", "T", "", "STD", 0x200);
    // Answers "stopped" for whatever queue is asked for, so a device that looks leaves two traces:
    // the name in asked and a line in the log. The lambda holds this, so it must not stay
    // installed after the fixture is gone.
    vprn_set_queue_status_lookup([this](const std::string& queue) {
      asked.push_back(queue);
      return status(platform::QueueState::kQueueStopped, {"paused"});
    });
    vprn_set_rawspool({.start = [](const std::string&, const std::string&) { return 1; },
                       .write = [](int, const void*, size_t) { return true; },
                       .end = [](int) { return true; },
                       .cancel = [](int) {}});
    // The DEFAULT case gives no device name, so the "defaultq" it expects can come only from here.
    vprn_set_default_printer([] { return std::string("defaultq"); });
    vprn_set_paper_size([](const std::string&, int* w, int* l) { *w = 2100, *l = 2970; });
    vprn_set_dc_factory([](const platform::PrinterTarget&) -> std::unique_ptr<platform::DeviceContext> {
      return std::make_unique<platform::RecordingDC>(2480, 3508, 300);
    });
  }
  // The hooks are set through free functions and outlast the fixture unless they are emptied here.
  void TearDown() override {
    vprn_set_queue_status_lookup({});
    vprn_set_rawspool({});
    vprn_set_default_printer({});
    vprn_set_paper_size({});
    vprn_set_dc_factory({});
    vprn_destroyall();
  }
  bmtest::ScopedContext ctx;
  std::vector<std::string> asked;
};

TEST_F(QueueStateDevice, OpeningOnAQueueLooksAndLogsOtherKindsDoNot) {
  struct Case {
    const char* name;
    int prtype;
    int passthru;
    std::string device, port;
    std::vector<std::string> asked;
  } cases[] = {
      {"RAW", 1, 1, "zebraq", "", {"zebraq"}},    {"DRAWN", 1, 0, "laserq", "", {"laserq"}},
      {"DEFAULT", 0, 0, "", "", {"defaultq"}},     // the default printer's queue
      {"PDFFILE", 1, 0, "", ctx / "out.pdf", {}},  // a PDF file has no queue
      {"FILE", 4, 1, "", ctx / "labels.zpl", {}},  // nor has a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list grows with every lookup, so without this a case would also see the queues of the
    // cases before it.
    asked.clear();
    vprn_addprinter(c.name, c.prtype, "", printer_flags_compose(c.prtype, c.passthru, 1, 0, 0, 0), 0, c.device, "",
                    c.port);
    int h = vprn_create(nullptr, "P", c.name, "", "", kDevNoSourcePrint, "", "doc");
    ASSERT_GT(h, 0);
    ASSERT_EQ(vprn_open(h), 0);
    vprn_close(h);
    vprn_destroy(h);
    // Compares the whole list: a queue must be asked for exactly once over open and close, and a
    // file not at all.
    EXPECT_EQ(asked, c.asked);
  }
  // Read once after the loop, so it holds the lines of all cases; the distinct printer names tell
  // them apart.
  std::string log = bmtest::read_file(ctx / "plog.txt");
  EXPECT_NE(log.find("Printer RAW (queue zebraq) is stopped: paused; the job waits in the queue"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Printer DRAWN (queue laserq) is stopped"), std::string::npos) << log;
  EXPECT_NE(log.find("Printer DEFAULT (queue defaultq) is stopped"), std::string::npos) << log;
  EXPECT_EQ(log.find("Printer FILE"), std::string::npos) << log;
}

}  // namespace
