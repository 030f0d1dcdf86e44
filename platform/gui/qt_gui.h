// The Qt module's object: the application and its timers, boxes, the print dialog, drawing
// surfaces and the screen, each part in the file named beside its members.
#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gui_backend.h"

namespace platform::gui {

class QtGui final : public Gui {
 public:
  // events_qt.cpp
  bool start() override;
  int single_shot(int milliseconds, std::function<void()> callback) override;
  void kill_timer(int id) override;
  int run() override;
  void quit(int code) override;
  void pump() override;
  void shutdown() override;
  void on_terminate(std::function<void()> callback) override;
  // msgbox_qt.cpp, printdialog_qt.cpp
  int show_box(const BoxRequest& request) override;
  bool print_dialog(PrinterChoice* choice, bool setup_only) override;
  // gdi_qt.cpp, screen_qt.cpp
  std::unique_ptr<DeviceContext> printer_dc(const PrinterTarget& target, const std::string& queue) override;
  std::unique_ptr<DeviceContext> image_dc(const std::string& png_path, int width, int height, int dpi) override;
  ScreenMetrics screen() override;

 private:
  std::unique_ptr<QApplication> app_;
  // Qt keeps a reference to the argument count for the life of the application.
  int argc_ = 1;
  char arg0_[13] = "brindlemarch";
  char* argv_[2] = {arg0_, nullptr};
  int next_timer_ = 1;
  std::map<int, QTimer*> timers_;
  std::function<void()> on_term_;
};

}  // namespace platform::gui
