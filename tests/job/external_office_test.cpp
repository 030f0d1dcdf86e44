// The office program's command line for a stored document.
#include <gtest/gtest.h>

#include "app/logical_dirs.h"
#include "job/job_output_document.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace job;

TEST(ExternalOffice, CommandLineTextAndArguments) {
  bmtest::ScopedContext ctx;
  ld_set(LogicalDir::kDirMFD, "/opt/brindle march");
  struct Case {
    const char* stored;
    const char* mode;
    const char* type;
  } cases[] = {
      {"/d/_tmp/report.docx", "edit", "wd"}, {"/d/_tmp/Sheet.XLSM", "new", "xl"}, {"/d/_tmp/old.xls", "edit", "xl"},
      {"/d/_tmp/a.xl", "NEW", "wd"},         {"/d/_tmp/noext", "", "wd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    OfficeCommand cmd = office_command(c.stored, c.mode, "/d/export");
    std::string file = std::string(c.stored).substr(8);
    EXPECT_EQ(cmd.text, std::string("/opt/brindle march/broffactivity -type=") + c.type + " -mode=" + c.mode +
                            " -src=\"/d/_tmp\" -file=\"" + file + "\" -dst=\"/d/export\"");
    EXPECT_EQ(cmd.argv, (std::vector<std::string>{"/opt/brindle march/broffactivity", std::string("-type=") + c.type,
                                                  std::string("-mode=") + c.mode, "-src=/d/_tmp", "-file=" + file,
                                                  "-dst=/d/export"}));
  }
  // The text is bounded; the arguments stay whole.
  std::string deep = "/" + std::string(600, 'f') + "/" + std::string(600, 'n') + ".docx";
  OfficeCommand cmd = office_command(deep, "edit", "/d/export");
  EXPECT_EQ(cmd.text.size(), 1023u);
  EXPECT_EQ(cmd.argv[4], "-file=" + std::string(600, 'n') + ".docx");
}
