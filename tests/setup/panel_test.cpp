// The setup panel, the string-resource reports and the pictures.
#include <QLabel>
#include <QMainWindow>

#include "app/context.h"
#include "setup/client_panel.h"
#include "setup/pictures.h"
#include "tests/setup/setup_fixture.h"

using namespace core;
using namespace setup;

namespace bmtest {
namespace {

class PanelTest : public SetupTest {};

TEST_F(PanelTest, PanelHoldsItsTextsAndTheVersion) {
  QMainWindow window;
  ClientPanel* panel = setup_open_panel(&window);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(window.centralWidget(), panel);
  EXPECT_EQ(setup_pane_kind(panel), int(PaneKind::kPaneClient));
  // The texts are UTF-8 in this source, so they are converted explicitly before being compared
  // with Qt's strings.
  EXPECT_EQ(ctl<QLabel>(panel, 105)->text(), QString::fromUtf8("Inställningar görs via knapparna härunder."));
  EXPECT_EQ(ctl<QLabel>(panel, 10132)->text(), QString::fromStdString(app().program_version));
  struct Case {
    int id;
    const char* text;
  } cases[] = {{10000, "Användare"}, {10001, "Arbetsstationer"},
               {10030, "Skrivare"},  {10007, "Papper"},
               {10088, "Logg"},      {2, "Stäng"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(ctl<QPushButton>(panel, c.id)->text(), QString::fromUtf8(c.text));
  }
  // ctl finds the button as a QPushButton; the static cast is unchecked and holds only as long as
  // 104 and 107 are made as PictureButton.
  EXPECT_EQ(static_cast<PictureButton*>(ctl<QPushButton>(panel, 104))->bitmap_name(), "TOV");
  EXPECT_EQ(static_cast<PictureButton*>(ctl<QPushButton>(panel, 107))->bitmap_name(), "TOVBMP");
  // A second panel replaces the first.
  ClientPanel* again = setup_open_panel(&window);
  // Counted by object name: just one CLIENT is left in the window, so the old panel has been taken
  // out and not merely covered. The pointer panel must not be used after this.
  EXPECT_EQ(window.findChildren<QWidget*>("CLIENT").size(), 1);
  EXPECT_EQ(window.centralWidget(), again);
}

TEST_F(PanelTest, ButtonsOpenTheListDialogsAndStangCloses) {
  QMainWindow window;
  ClientPanel* panel = setup_open_panel(&window);
  // Without a turn of the event loop the window would not be visible yet.
  QTest::qWait(1);  // the panel shows the window from the loop
  EXPECT_TRUE(window.isVisible());
  struct Case {
    int button;
    const char* resource;
    const char* title;
  } cases[] = {{10000, "USERSETUP", "Användare"},
               {10001, "WRKSTSETUP", "Arbetsstationer"},
               {10030, "WPRI", "Skrivare"},
               {10007, "PAPERS", "Papper"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    std::string title;
    // The handler is queued before the panel's button is clicked, as the list dialog runs inside
    // that click. Its click on button 2 closes the dialog; without it the test would hang there.
    script({[&title](QDialog* d) {
      title = d->windowTitle().toStdString();
      EXPECT_EQ(setup_pane_kind(d), int(PaneKind::kPaneDialog));
      click(d, 2);
    }});
    click(panel, c.button);
    ASSERT_FALSE(shown.empty());
    // shown holds the resource names of the dialogs that were opened, the latest last.
    EXPECT_EQ(shown.back(), c.resource);
    EXPECT_EQ(title, c.title);
  }
  // The same id closes the whole window when it is clicked in the panel and not in a list dialog.
  click(panel, 2);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(panel->closing() || !window.isVisible());
}

// "Cannot run " has 11 characters, so 190 more pass the limit of 200 and the extra text is dropped
// as a whole, not cut to fit. An id without a text of its own, 4999, gives the general message and
// leaves out the extra.
TEST_F(PanelTest, ReportsComeFromTheStringResources) {
  struct Case {
    int id;
    std::string extra;
    std::string text;
    platform::BoxIcon icon;
  } cases[] = {
      {4001, "USERITEM", "Cannot create dialog box  USERITEM", platform::BoxIcon::Error},
      {4004, "VUSERS", "Cannot load bitmap  VUSERS", platform::BoxIcon::Information},
      // Text that would take the message beyond 200 characters is left off.
      {4000, std::string(190, 'x'), "Cannot run ", platform::BoxIcon::Error},
      {4999, "x", "Cannot load string.", platform::BoxIcon::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    boxes.clear();
    setup_report(c.id, c.extra, c.icon);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Brindlemarch");
    EXPECT_EQ(boxes[0].icon, c.icon);
  }
}

TEST_F(PanelTest, DialogThatCannotBeMadeIsReported) {
  // The function that makes the dialog returns null; the caller gets -1 and the user a box naming
  // the resource.
  EXPECT_EQ(setup_run_dialog("NOSUCH", [] { return std::unique_ptr<QDialog>(); }), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot create dialog box  NOSUCH");
}

TEST_F(PanelTest, PicturesExistAndAMissingOneIsReported) {
  for (const char* name : {"TOV", "TOVBMP", "VUSERS", "VWKST", "VPRINT", "VPAPER"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(setup_bitmap(name).isNull());
  }
  PictureButton missing(100, "NOPICTURE", nullptr);
  EXPECT_FALSE(missing.has_picture());
  // The list was not cleared after the loop, so a single box also shows that the six pictures
  // above loaded without a report.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot load bitmap  NOPICTURE");
  PictureButton blank(10010, "", nullptr);
  EXPECT_FALSE(blank.has_picture());
  // Still one box: this button has no picture either, but that is not reported as a missing one.
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace bmtest
