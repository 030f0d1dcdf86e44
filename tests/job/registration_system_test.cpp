// The registration check against the system layer an installation writes: found in place for
// the installed program (also in a tree unpacked below another folder), while a user's own
// registration still wins and a copy elsewhere still registers itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/logical_dirs.h"
#include "job/registration.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "tests/platform/registry_env.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace job;

using platform::RegRoot;

namespace {
// Writes the registration of program into dir/brindlemarch/registry, as the install does.
void write_layer(const std::string& dir, const std::string& program, const std::string& scratch) {
  const std::string config = std::getenv("XDG_CONFIG_HOME"), data = std::getenv("XDG_DATA_HOME");
  const char* path = std::getenv("PATH");
  const std::string saved_path = path ? path : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  setenv("XDG_DATA_HOME", scratch.c_str(), 1);
  setenv("PATH", "", 1);  // the desktop's cache tools are of no use here
  EXPECT_TRUE(registration_write(program));
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("PATH", saved_path.c_str(), 1);
}

std::string open_command() {
  std::string v;
  return platform::reg_get(RegRoot::ClassesRoot, "Brindlemarch.Document\\Shell\\Open\\Command", "", v) ? v
                                                                                                       : "<missing>";
}
}  // namespace

TEST(RegistrationSystem, TheInstallationsLayerCountsForEveryUser) {
  struct Case {
    const char* label;
    std::string layer_dir;   // below the test folder; XDG_CONFIG_DIRS names it
    std::string registered;  // the program the layer names; "@" stands for the test folder
    std::string users_own;   // the program of the user's own registration, if any
    RegistrationResult result;
  } cases[] = {
      {"installed program, /etc/xdg style layer", "/sys/etc/xdg", "@/root/usr/bin/brindlemarch", "",
       RegistrationResult::kRegInPlace},
      {"a tree unpacked below another folder names the installed path", "/root/etc/xdg", "/usr/bin/brindlemarch", "",
       RegistrationResult::kRegInPlace},
      {"the installed path alone, from a layer outside the tree", "/conf", "/usr/bin/brindlemarch", "",
       RegistrationResult::kRegWritten},
      {"the layer names another program", "/root/etc/xdg", "/opt/other/brindlemarch", "",
       RegistrationResult::kRegWritten},
      {"the user's own registration wins over the layer", "/root/etc/xdg", "/usr/bin/brindlemarch",
       "/home/copy/brindlemarch", RegistrationResult::kRegWritten},
      {"the user's own names this program", "/root/etc/xdg", "/opt/other/brindlemarch", "@/root/usr/bin/brindlemarch",
       RegistrationResult::kRegInPlace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bmtest::PrivateXdg home;
    bmtest::ScopedContext ctx;
    auto here = [&](std::string path) {
      if (!path.empty() && path[0] == '@') path = ctx.dir() + path.substr(1);
      return path;
    };
    const std::string program = ctx / "root/usr/bin/brindlemarch";
    bmtest::make_dirs(ctx / "root/usr/bin");
    bmtest::write_file(program, "program");
    ld_set(LogicalDir::kDirMFD, ctx / "root/usr/bin/");
    ASSERT_EQ(registration_program_path(), program);

    const std::string layer = ctx.dir() + c.layer_dir;
    write_layer(layer, here(c.registered), ctx / "scratch");
    setenv("XDG_CONFIG_DIRS", layer.c_str(), 1);
    if (!c.users_own.empty()) {
      ASSERT_TRUE(registration_write(here(c.users_own)));
    }
    const bool user_file_before = bmtest::file_exists(platform::reg_file_path());

    std::vector<std::string> boxes;
    platform::msgbox_set_answerer([&](const platform::BoxRequest& r) {
      boxes.push_back(r.text);
      return platform::BoxAnswer::kBoxOk;
    });
    EXPECT_EQ(registration_check(), c.result);
    platform::msgbox_set_answerer({});
    if (c.result == RegistrationResult::kRegInPlace) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(bmtest::file_exists(platform::reg_file_path()), user_file_before) << "nothing is written";
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{"The software has been registered. Thank you"});
      EXPECT_EQ(open_command(), registration_open_command(program));
      EXPECT_EQ(registration_check(), RegistrationResult::kRegInPlace) << "the next start finds its own";
    }
  }
}
