// What the Qt module (brindlemarch-gui.so) does for the platform layer: the application
// object and its loop, message boxes, the print dialog, drawing surfaces, screen metrics.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/printdialog.h"
#include "platform/system.h"

namespace platform {

struct GuiBackend {
  unsigned size = sizeof(GuiBackend);
  // Makes the application object once; false when none can be had.
  bool (*start)();
  int (*single_shot)(int milliseconds, std::function<void()> callback);
  void (*kill_timer)(int id);
  int (*run)();
  void (*quit)(int code);
  void (*pump)();
  void (*shutdown)();
  void (*on_terminate)(std::function<void()> callback);
  int (*show_box)(const BoxRequest& request);
  bool (*print_dialog)(PrinterChoice* choice, bool setup_only);
  // A drawing surface on a queue (queue not empty) or on the PDF file the target names.
  std::unique_ptr<DeviceContext> (*printer_dc)(const PrinterTarget& target, const std::string& queue);
  std::unique_ptr<DeviceContext> (*image_dc)(const std::string& png_path, int width, int height, int dpi);
  ScreenMetrics (*screen)();
};

}  // namespace platform
