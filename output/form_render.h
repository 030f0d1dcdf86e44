// The form renderer on a printer drawn on: the objects a form names, item text in its cell,
// shapes, bitmaps and the bar-code queue.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "output/form_description.h"
#include "output/print_device.h"
#include "platform/gdi.h"

namespace output {

// Bar entry flag: the symbology's default sizes instead of the entry's.
constexpr int kBarDefaultSizes = 0x1;

// A bar code waiting to be drawn: queued at the device's cell, drawn at the next new line or
// page (or at once in a cell).
struct BarcodeQueueItem {
  int y = 0, x = 0;  // device pixels
  char type = 0;
  int mode = 0;
  int flags = 0;  // kBarDefaultSizes
  std::array<int, 4> widths{};
  int height = 0;
  int pending = 0;        // the height while queued, 0 once drawn
  bool readable = false;  // a human-readable line under a 1D code
  std::string data;
};

// a * b / c rounded to the nearest, halves away from zero; -1 for a zero divisor.
int fr_muldiv(int a, int b, int c);

// The form's objects on a device context: colour brushes, brushes, pens, fonts (made in this
// order, deleted in the reverse). Delete clears every handle.
void fr_make_objects(FormDescription& form, platform::DeviceContext& dc);
void fr_delete_objects(FormDescription& form, platform::DeviceContext* dc);

// Text and background colours of the current item, and its fill brush selected; answers the
// brush it replaced (0 when none was selected).
platform::GdiObject fr_select_colours(PrintDevice& d);
// Transparent background for items with layout flag 0x20, opaque otherwise.
void fr_background_mode(PrintDevice& d);
// The current item's text, in its cell or at the device's row and column.
void fr_draw_text(PrintDevice& d, std::string_view bytes, bool in_cell);
// The shape of an item type ("r", "o", "e", "c", "l", "i") in the current item's rectangle.
void fr_shape(PrintDevice& d, uint32_t type);

// Bitmaps: a device-independent picture read from a ".bmp" file (none when the file cannot be
// read or is not a picture of this kind), and the bitmap item drawn from a file name.
std::optional<platform::PixelBuffer> fr_load_bitmap(const std::string& path);
void fr_bitmap(PrintDevice& d, std::string_view file_name);

// Bar codes. The bar reference of the current item (none when the item names no bar entry).
const FormBar* fr_item_bar(const PrintDevice& d);
void fr_queue_barcode(PrintDevice& d, int flags, int row, int column, char type, int mode,
                      const std::array<int, 4>& widths, int height, std::string_view text, bool readable = false);
// Draws at the current item's rectangle's top-left corner.
void fr_draw_barcode_now(PrintDevice& d, int flags, char type, int mode, const std::array<int, 4>& widths, int height,
                         std::string_view text, bool readable = false);
void fr_flush_barcodes(PrintDevice& d);
// Draws one bar code with its top-left corner at (x, y); false for an unknown type.
bool fr_draw_barcode(PrintDevice& d, int x, int y, const BarcodeQueueItem& node);
// Device pixels of a module given in percent of a third of a millimetre, and of a height in
// millimetres; 0 when the device cannot say its size.
int fr_module_pixels(const PrintDevice& d, int percent);
int fr_height_pixels(const PrintDevice& d, int millimetres);

// Fills the device's form hooks with the form reader, the renderer and the section
// interpreter (idempotent).
void fr_install_hooks();

}  // namespace output
