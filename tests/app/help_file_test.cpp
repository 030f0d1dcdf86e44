// The help file path: beside the program when it is there, else the bare name.
#include "app/help_file.h"

#include <gtest/gtest.h>

#include "app/logical_dirs.h"
#include "tests/support/test_support.h"

using namespace core;

TEST(HelpFile, BesideTheProgramOrBare) {
  bmtest::ScopedContext ctx;
  bmtest::make_dirs(ctx / "prog");
  ASSERT_EQ(ld_set(LogicalDir::kDirMFD, ctx / "prog"), 0);
  EXPECT_EQ(app_help_file(), "TOV.HLP");
  bmtest::write_file(ctx / "prog/TOV.HLP", "help");
  EXPECT_EQ(app_help_file(), ctx / "prog/TOV.HLP");
  bmtest::write_file(ctx / "TOV.HLP", "elsewhere");  // only the program folder counts
  ASSERT_EQ(ld_set(LogicalDir::kDirMFD, ctx / "other"), 0);
  EXPECT_EQ(app_help_file(), "TOV.HLP");
}
