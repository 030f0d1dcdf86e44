// The table of the Qt module.
#include "platform/gui_backend.h"

namespace platform::gui {
bool start();
int single_shot(int milliseconds, std::function<void()> callback);
void kill_timer(int id);
int run();
void quit(int code);
void pump();
void shutdown();
void on_terminate(std::function<void()> callback);
int show_box(const BoxRequest& request);
bool print_dialog(PrinterChoice* choice, bool setup_only);
std::unique_ptr<DeviceContext> printer_dc(const PrinterTarget& target, const std::string& queue);
std::unique_ptr<DeviceContext> image_dc(const std::string& png_path, int width, int height, int dpi);
ScreenMetrics screen();
}  // namespace platform::gui

extern "C" const void* bm_backend_gui() {
  using namespace platform::gui;
  static const platform::GuiBackend table{sizeof(platform::GuiBackend),
                                          start,
                                          single_shot,
                                          kill_timer,
                                          run,
                                          quit,
                                          pump,
                                          shutdown,
                                          on_terminate,
                                          show_box,
                                          print_dialog,
                                          printer_dc,
                                          image_dc,
                                          screen};
  return &table;
}
