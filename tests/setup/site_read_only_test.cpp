// The setup window over the site's tables while they are authoritative: the lists show them,
// nothing can change them, and the panel and the titles say so; the user's own tables stay
// editable.
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/install_settings.h"
#include "job/config_tables.h"
#include "job/config_tables_site.h"
#include "setup/client_panel.h"
#include "setup/paper_dialogs.h"
#include "setup/printer_dialogs.h"
#include "setup/users_dialogs.h"
#include "setup/wkst_dialogs.h"
#include "tests/setup/setup_fixture.h"

using namespace core;
using namespace job;
using namespace setup;

namespace bmtest {
namespace {

class SiteReadOnlyTest : public SetupTest {
 protected:
  // The tables of the data directory are the site's as well.
  void site(bool authoritative) {
    make_dirs(ctx / "tables");
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TEST_DATA) + "/setup"))
      std::filesystem::copy_file(e.path(), ctx / ("tables/" + e.path().filename().string()));
    install_setting_override(kSiteTablesSetting, authoritative ? kSiteTablesAuthoritative : "");
    config_open_tables();
  }
  void TearDown() override {
    install_setting_override(kSiteTablesSetting, "");
    SetupTest::TearDown();
  }
};

TEST_F(SiteReadOnlyTest, AuthoritativeSiteTablesAreShownButNotChangeable) {
  site(true);
  struct Case {
    const char* label;
    std::function<std::unique_ptr<QDialog>()> make;
    int list;
    const char* title;
  } cases[] = {
      {"users", [] { return std::make_unique<UsersListDialog>(); }, 10005, "Användare (skrivskyddad)"},
      {"workstations", [] { return std::make_unique<WorkstationsListDialog>(); }, 10006,
       "Arbetsstationer (skrivskyddad)"},
      {"printers", [] { return std::make_unique<PrintersListDialog>(); }, 10035, "Skrivare (skrivskyddad)"},
      {"papers", [] { return std::make_unique<PapersListDialog>(); }, 10009, "Papper (skrivskyddad)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<QDialog> d = c.make();
    d->show();
    QListWidget* list = ctl<QListWidget>(d.get(), c.list);
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->count(), 0);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.title));
    for (int id : {10002, 10003, 10004}) EXPECT_FALSE(ctl<QPushButton>(d.get(), id)->isEnabled()) << id;
    // A double click opens no item dialog (the fixture fails on any dialog shown).
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  }
  // The standard connection of the users list writes tables of the site as well.
  UsersListDialog users;
  EXPECT_FALSE(ctl<QPushButton>(&users, 10117)->isEnabled());

  QMainWindow window;
  ClientPanel* panel = setup_open_panel(&window);
  EXPECT_EQ(ctl<QLabel>(panel, 106)->text(),
            QString::fromUtf8("Tabellerna kommer från platsens mapp ") + QString::fromStdString(ctx / "tables/") +
                QString::fromUtf8(" (SiteTables=authoritative i brindlemarch.conf) och kan inte ändras här."));
  EXPECT_TRUE(shown.empty());
}

TEST_F(SiteReadOnlyTest, CopiedSiteTablesAreTheUsersToChange) {
  site(false);
  WorkstationsListDialog d;
  d.show();
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Arbetsstationer"));
  for (int id : {10002, 10003, 10004}) EXPECT_TRUE(ctl<QPushButton>(&d, id)->isEnabled()) << id;
  QMainWindow window;
  EXPECT_EQ(ctl<QLabel>(setup_open_panel(&window), 106)->text(), ".....");
}

}  // namespace
}  // namespace bmtest
