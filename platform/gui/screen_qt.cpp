// Metrics of the primary screen.
#include <QGuiApplication>
#include <QScreen>

#include "platform/gui/qt_gui.h"
#include "platform/system.h"

namespace platform::gui {

// Reads the size and colour depth of Qt's primary screen; without one, the metrics go back as they
// were constructed.
ScreenMetrics QtGui::screen() {
  ScreenMetrics m;
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    m.width = s->geometry().width();
    m.height = s->geometry().height();
    m.depth = s->depth();
  }
  return m;
}

}  // namespace platform::gui
