// The printers list's state column from a private print server with a stopped queue.
#include <QListWidget>

#include "setup/list_dialog.h"
#include "setup/printer_dialogs.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/cupsd.h"

using namespace setup;

namespace bmtest {
namespace {

class PrinterStateTest : public SetupTest {};

TEST_F(PrinterStateTest, ListShowsEachPrintersQueueStateOrTarget) {
  BM_REQUIRE_TOOL("cupsd");
  BM_REQUIRE_TOOL("lpadmin");
  BM_REQUIRE_TOOL("cupsdisable");
  PrivateCupsd cupsd;
  ASSERT_TRUE(cupsd.ok()) << cupsd.error();
  ASSERT_FALSE(cupsd.add_raw_queue("laser").empty());
  ASSERT_FALSE(cupsd.add_raw_queue("office", true).empty());
  ASSERT_EQ(run(tool_path("cupsdisable"), {"-r", "Door open", "laser"}, cupsd.options()).exit_code, 0);
  PrintersListDialog d;
  d.show();
  QListWidget* list = ctl<QListWidget>(&d, 10035);
  ASSERT_EQ(list->count(), 4);
  struct Case {
    int row;
    const char* detail;
  } cases[] = {
      {0, "Kön zebra finns inte"},  // ZEBRA: a queue this server lacks
      {1, "Stoppad: Door open"},    // LASER
      {2, "Fil: DAT:labels.zpl"},   // FILEPR: a file, no queue
      {3, "office: Redo"},          // STD: the default printer's queue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(list->item(c.row)->data(kListDetailRole).toString(), QString::fromUtf8(c.detail));
  }
  // The line's own text is still the printer's description.
  EXPECT_EQ(list->item(1)->text(), "Office laser");
}

TEST_F(PrinterStateTest, WithoutAServerTheQueuesSaySo) {
  platform::spool_set_server("127.0.0.1:1");
  PrintersListDialog d;
  d.show();
  QListWidget* list = ctl<QListWidget>(&d, 10035);
  EXPECT_EQ(list->item(1)->data(kListDetailRole).toString(), "Ingen skrivarserver svarar");
  EXPECT_EQ(list->item(2)->data(kListDetailRole).toString(), "Fil: DAT:labels.zpl");
  platform::spool_set_server("");
}

}  // namespace
}  // namespace bmtest
