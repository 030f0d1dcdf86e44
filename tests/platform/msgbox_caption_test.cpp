// The shown message box: a box meant to have an empty caption gets a blank one, not the
// program's name (which Qt puts on a window without a title).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "platform/events.h"
#include "platform/gui_backend.h"
#include "platform/msgbox.h"

namespace {

TEST(MsgBoxShown, EmptyCaptionIsBlankOthersStay) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::ev_init(0, nullptr);
  platform::Gui* gui = platform::ev_start_gui();
  ASSERT_NE(gui, nullptr);
  struct Case {
    const char* caption;
    const char* title;
  } cases[] = {{"", " "}, {"Print error", "Print error"}, {"Brindlemarch", "Brindlemarch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    QString title = "(not shown)";
    // The user closes the box as soon as it shows; its title is what the window system got.
    QTimer::singleShot(0, [&title] {
      for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible()) {
          title = w->title();
          w->close();
        }
    });
    platform::BoxRequest r;
    r.caption = c.caption;
    r.text = "text";
    gui->show_box(r);
    EXPECT_EQ(title.toStdString(), c.title);
  }
}

}  // namespace
