// The entry of the Qt module: its one object.
#include "platform/gui/qt_gui.h"

// Held outside the static destructors: a program that never shuts the loop down would
// otherwise destroy the application after the Qt libraries' own statics and crash at exit.
extern "C" platform::Gui* bm_gui() {
  static auto* gui = new platform::gui::QtGui();
  return gui;
}
