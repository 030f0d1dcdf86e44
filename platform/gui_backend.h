// What the Qt module (brindlemarch-gui.so) does for the platform layer: the application
// object and its loop, message boxes, the print dialog, drawing surfaces, screen metrics.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/printdialog.h"
#include "platform/system.h"

namespace platform {

struct Gui {
  static constexpr const char* kModule = "gui";
  static constexpr const char* kEntry = "bm_gui";

  // Makes the application object once; false when none can be had.
  virtual bool start() = 0;
  // The loop (see platform/events.h).
  virtual int single_shot(int milliseconds, std::function<void()> callback) = 0;
  virtual void kill_timer(int id) = 0;
  virtual int run() = 0;
  virtual void quit(int code) = 0;
  virtual void pump() = 0;
  virtual void shutdown() = 0;
  virtual void on_terminate(std::function<void()> callback) = 0;
  // The shown box and dialog (see platform/msgbox.h, platform/printdialog.h).
  virtual int show_box(const BoxRequest& request) = 0;
  virtual bool print_dialog(PrinterChoice* choice, bool setup_only) = 0;
  // A drawing surface on a queue (queue not empty) or on the PDF file the target names.
  virtual std::unique_ptr<DeviceContext> printer_dc(const PrinterTarget& target, const std::string& queue) = 0;
  virtual std::unique_ptr<DeviceContext> image_dc(const std::string& png_path, int width, int height, int dpi) = 0;
  virtual ScreenMetrics screen() = 0;

 protected:
  ~Gui() = default;  // the module keeps its object for the life of the process
};

}  // namespace platform
