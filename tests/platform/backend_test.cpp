// Loading the backend modules: the loop stays our own until Qt is wanted, a module that is
// missing or of another build is refused with its reason, and a test's object can stand in
// for a module.
#include "platform/backend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/events.h"
#include "platform/secret.h"
#include "platform/secret_backend.h"
#include "platform/zip_backend.h"

TEST(Backend, MissingModuleIsRefusedWithItsReason) {
  std::string reported;
  platform::backend_set_log_sink([&](const std::string& line) { reported = line; });
  EXPECT_EQ(platform::backend_entry("nothing", "bm_nothing"), nullptr);
  EXPECT_NE(reported.find("cannot load brindlemarch-nothing.so"), std::string::npos) << reported;
  EXPECT_FALSE(platform::backend_loaded("nothing"));
  // a module of another build (tests/platform/modules/foreign_module.cpp) is refused, on the
  // sink and on stderr
  reported.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::backend_entry("foreign", "bm_foreign"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("brindlemarch-foreign.so does not belong to this program"), std::string::npos) << reported;
  EXPECT_EQ(err, "brindlemarch: " + reported + "\n");
  EXPECT_FALSE(platform::backend_loaded("foreign"));
  // and stays refused: nothing is loaded a second time
  reported.clear();
  EXPECT_EQ(platform::backend_entry("foreign", "bm_foreign"), nullptr);
  EXPECT_EQ(reported, "");
  platform::backend_set_log_sink(nullptr);
}

TEST(Backend, ModulesOfThisBuildCarryItsId) {
  EXPECT_NE(std::string(platform::backend_build_id()), "");
  ASSERT_NE(platform::backend<platform::Unzipper>(), nullptr);
  EXPECT_TRUE(platform::backend_loaded("zip"));
  EXPECT_NE(platform::backend_entry("zip", "bm_unzipper"), nullptr);
}

namespace {
// The test's own sealer: it writes down what it was asked.
class NoteSealer : public platform::Sealer {
 public:
  std::string seal(const std::string& plain) override {
    asked += "seal " + plain + ";";
    return std::string(platform::kProtectedPrefix) + "sealed";
  }
  bool open(const std::string& value, std::string* plain) override {
    asked += "open " + value + ";";
    *plain = "opened";
    return true;
  }
  std::string asked;
};
}  // namespace

TEST(Backend, AStandInTakesTheModulesPlace) {
  NoteSealer sealer;
  {
    platform::BackendStandIn<platform::Sealer> stand_in(&sealer);
    EXPECT_EQ(platform::protect("pw"), "BMP1:sealed");
    std::string plain;
    EXPECT_TRUE(platform::unprotect("BMP1:x", &plain));
    EXPECT_EQ(plain, "opened");
    EXPECT_TRUE(platform::unprotect("plain", &plain));  // a plain value never reaches the sealer
    EXPECT_EQ(plain, "plain");
    EXPECT_FALSE(platform::backend_loaded("secret"));
  }
  EXPECT_EQ(sealer.asked, "seal pw;open BMP1:x;");
  EXPECT_EQ(platform::backend_stand_in_for("secret"), nullptr);
}

TEST(Backend, OnlyFilesNobodyElseMayChangeAreTrusted) {
  char folder[] = "/tmp/bm-backend-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string file = std::string(folder) + "/brindlemarch-x.so";
  std::fclose(std::fopen(file.c_str(), "w"));
  struct Case {
    mode_t mode;
    bool trusted;
  };
  for (Case c : {Case{0644, true}, Case{0755, true}, Case{0664, true}, Case{0646, false}, Case{0777, false}}) {
    SCOPED_TRACE(c.mode);
    chmod(file.c_str(), c.mode);
    EXPECT_EQ(platform::backend_trusted(file), c.trusted);
  }
  // the group of a file made here is this user's own; another group may not write
  if (getegid() != 0 && chown(file.c_str(), uid_t(-1), 0) == 0) {
    chmod(file.c_str(), 0664);
    EXPECT_FALSE(platform::backend_trusted(file));
  }
  chmod(folder, 0777);
  EXPECT_FALSE(platform::backend_trusted(folder));
  chmod(folder, 0700);
  EXPECT_TRUE(platform::backend_trusted(folder));
  EXPECT_FALSE(platform::backend_trusted(std::string(folder) + "/missing.so"));
  unlink(file.c_str());
  rmdir(folder);
}

// In a fresh process, so that no other test has loaded Qt yet: the first loop runs on our
// own timers, and a timer set before Qt came still fires on Qt's loop afterwards.
TEST(BackendDeathTest, TheLoopIsOursUntilQtIsWanted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform::ev_init(0, nullptr);
        int step = 0;
        bool qt_before = true;
        platform::ev_single_shot(60, [&] {
          if (step == 1) step = 2;
          platform::ev_quit(5);
        });
        platform::ev_single_shot(5, [&] {
          qt_before = platform::backend_loaded("gui");
          step = platform::ev_start_gui() ? 1 : -1;
        });
        int code = platform::ev_run();
        std::fprintf(stderr, "code=%d step=%d qt_before=%d qt_after=%d\n", code, step, int(qt_before),
                     int(platform::backend_loaded("gui")));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "code=5 step=2 qt_before=0 qt_after=1");
}
