// The main window: its size is the panel's and cannot be changed.
#include "setup/main_window.h"

#include <QLayout>

#include "setup/client_panel.h"
#include "tests/setup/setup_fixture.h"

using namespace setup;

namespace bmtest {
namespace {

class MainWindowTest : public SetupTest {};

TEST_F(MainWindowTest, FixedToThePanelsSize) {
  SetupMainWindow window;
  ASSERT_NE(window.panel(), nullptr);
  QTest::qWait(1);  // the panel shows the window from the loop
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_GE(window.width(), window.panel()->sizeHint().width());
  QSize before = window.size();
  window.resize(before * 2);
  QTest::qWait(1);
  EXPECT_EQ(window.size(), before);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  window.hide();  // closing would end the loop the later tests still need
}

}  // namespace
}  // namespace bmtest
