// The print device: the one channel through which printed output leaves the program. Behind it
// stand a printer drawn on, a printer fed raw bytes, a byte stream (file, device or
// socket://), a serial port and an XML file. Devices are named by handles.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/handle_registry.h"
#include "output/device_sink.h"
#include "output/output_result.h"
#include "output/settings.h"
#include "platform/bytestream.h"
#include "platform/gdi.h"

namespace engine {
struct ValueStack;
}  // namespace engine

namespace output {

struct FormDescription;  // the form reader's record (marker 0xAAFB)
using FormHandle = core::TypedHandle<FormDescription>;
struct FormItem;          // the form item being output
struct BarcodeQueueItem;  // a bar code waiting for its page

// Result codes of the vprn_ operations, as integers (OutputResult's numbers). A write
// failure (a full disk, a closed connection) keeps the device failing until it is closed.
constexpr int kVprnNoDevice = result_code(OutputResult::kNoDevice);
constexpr int kVprnNoForm = result_code(OutputResult::kNoForm);
constexpr int kVprnNoSection = result_code(OutputResult::kNoSection);
constexpr int kVprnBadSlot = result_code(OutputResult::kBadSlot);
constexpr int kVprnNoItems = result_code(OutputResult::kNoItems);
constexpr int kVprnNotOpen = result_code(OutputResult::kNotOpen);
constexpr int kVprnWriteFailed = result_code(OutputResult::kWriteFailed);
constexpr int kVprnTooFewRows = result_code(OutputResult::kTooFewRows);

// Device flags given at creation.
constexpr uint32_t kDevNoSourcePrint = 0x0002;
constexpr uint32_t kDevNoForm1 = 0x0004;
constexpr uint32_t kDevBinaryCopy = 0x0008;
constexpr uint32_t kDevFieldNames = 0x0100;
constexpr uint32_t kDevNoLineEnd = 0x0200;
constexpr uint32_t kDevNoTrim = 0x0400;
constexpr uint32_t kDevFormText = 0x0800;

constexpr size_t kDocNameLen = 31;
constexpr size_t kSourceNameLen = 255;
constexpr size_t kPassThroughChunk = 65533;
constexpr int kPositionStackDepth = 16;

// The character-cell page and the label grid of a device, the same on every kind (run by
// the page flow and the section interpreter).
struct DevicePage {
  int section_rows = 0;
  int page_begun = 0;
  int page_ending = 0;
  int page_number = 0;
  int page_started = 0;
  int column = 0;
  int row = 0;
  int label_top_row = 0;
  int label_column = 0;
  int label_row = 0;
  // The grid: pixels of the page and of a cell (a printer drawn on), tenths of a millimetre
  // of the paper.
  int vertical_resolution = 0;
  int horizontal_resolution = 0;
  int paper_length = 0;
  int paper_width = 0;
  int line_height = 0;
  int char_width = 0;
  int divisor = 1;
  int label_shift = 0;
  FormItem* current_item = nullptr;
  platform::Rect rectangle;
  int position_depth = 0;
  std::array<int, kPositionStackDepth> position_stack{};
  // Sections running inside one another, and the form the outermost one was taken from.
  int section_depth = 0;
  FormHandle section_own_form;
};

struct PrintDevice : DevicePage {
  static constexpr uint32_t kMarker = 0xAAFD;
  uint32_t tag = kMarker;
  int handle = 0;
  uint32_t device_flags = 0;
  engine::ValueStack* value_stack = nullptr;
  FormHandle form;   // the form reader's, released through the hooks
  FontSetting font;  // the device's own copies of the settings
  PaperSetting paper;
  PrinterSetting printer;
  std::string source_name;
  std::string form_text;
  std::string document_name;  // at most 31 characters
  std::vector<std::shared_ptr<BarcodeQueueItem>> barcode_queue;
  DeviceKind kind = DeviceKind::kKindGdi;  // chosen from the printer's flags at open
  DeviceKindTraits traits() const { return device_kind_traits(kind); }
  int open = 0;
  bool write_failed = false;  // a write to the port lost bytes
  void* owner_window = nullptr;
  // What the print dialog chose for a printer drawn on or fed raw bytes: the printer (asked
  // no more at later opens) and the copies as it left them.
  bool chosen_in_dialog = false;
  int copies = 1;

  // Where the output goes while the device is open.
  std::unique_ptr<DeviceSink> sink;
  // The drawing surface of an open printer drawn on, and the device font on it; none on the
  // other kinds.
  platform::DeviceContext* dc() const { return sink ? sink->surface() : nullptr; }
  platform::GdiObject device_font() const { return sink ? sink->font() : 0; }
};

// Gives a device not opened through vprn_open a surface or a byte stream made already
// (previews, tests): the device writes there until it is closed or detached.
void vprn_attach_surface(PrintDevice& d, std::unique_ptr<platform::DeviceContext> dc);
void vprn_attach_stream(PrintDevice& d, std::unique_ptr<platform::ByteStream> stream);
// Lets go of the device's sink as a destroy does (a stream is closed).
void vprn_detach(PrintDevice& d);

// The form side of the device: set by the form reader and renderer. Every hook may be null;
// without them a device has no forms (a form open answers 1105).
struct PrintDeviceFormHooks {
  // Loads the form of the device (from form_text with kDevFormText, else by source name) and
  // opens its tables: 0, or 1105.
  int (*load_form)(PrintDevice& d) = nullptr;
  // Makes the form's brushes, pens and fonts on the device context after the open.
  void (*make_gdi_objects)(PrintDevice& d) = nullptr;
  // Deletes the form's objects and releases the form (at destroy).
  void (*release_form)(PrintDevice& d) = nullptr;
  // Runs a section slot: the section interpreter's result.
  OutputResult (*run_section)(PrintDevice& d, int slot) = nullptr;
  // Ends the current label or page.
  void (*end_label)(PrintDevice& d, int flags) = nullptr;
  // Draws the bar codes queued for the page (printer drawn on, before a page ends).
  void (*draw_barcodes)(PrintDevice& d) = nullptr;
  // Draws the current item's text on a printer drawn on, in the item's cell or at the row and
  // column; true when it was drawn (without an item, or without this hook, the text goes at
  // the current row and column in the device font).
  bool (*draw_item_text)(PrintDevice& d, std::string_view text, bool in_cell) = nullptr;
  // Takes text meant for a bar-code item (in_cell: put in the item's cell on a printer drawn
  // on, so drawn at once); true when the text was taken.
  bool (*barcode_text)(PrintDevice& d, std::string_view text, bool in_cell) = nullptr;
};
void vprn_set_form_hooks(const PrintDeviceFormHooks& hooks);
const PrintDeviceFormHooks& vprn_form_hooks();

// Device operations. Every one looks the handle up first and answers 1101 when that fails;
// otherwise the number of the device_ operation below (0, or an OutputResult's number).
// Answers the new handle, or 0 for a missing paper, printer or font.
int vprn_create(void* owner_window, std::string_view paper, std::string_view printer, std::string_view font,
                std::string_view port, uint32_t device_flags, std::string_view source_name,
                std::string_view document_name);
int vprn_setformtext(int handle, std::string_view text);
int vprn_setmargins(int handle, int top, int left, int right, int bottom);
int vprn_setsection(int handle, int slot, std::string_view section_name, std::string_view form_file);
int vprn_open(int handle);
// length -1: data is a terminated text (the view's whole length).
int vprn_write(int handle, int convert, long length, std::string_view data);
int vprn_runsection(int handle, int slot);
int vprn_endlabel(int handle);
int vprn_close(int handle);
int vprn_destroy(int handle);
void vprn_destroyall();
// The device of a handle when it exists and carries its marker.
PrintDevice* vprn_device(int handle);
size_t vprn_devicecount();

// The operations of an open (or opening) device that answer more than the handle's lookup.
[[nodiscard]] OutputResult device_open(PrintDevice& d);
[[nodiscard]] OutputResult device_close(PrintDevice& d);
[[nodiscard]] OutputResult device_write(PrintDevice& d, int convert, long length, std::string_view data);
[[nodiscard]] OutputResult device_run_section(PrintDevice& d, int slot);

// Page-level operations of the section interpreter and the renderer.
void vprn_beginpage(PrintDevice& d);
void vprn_newline(PrintDevice& d, uint32_t linefeed_flags);
void vprn_newpage(PrintDevice& d);
void vprn_moveto(PrintDevice& d, int row, int column);
void vprn_puttext(PrintDevice& d, std::string_view bytes);
// Converts with the printer's character conversion into out (or a scratch copy).
void vprn_putconverted(PrintDevice& d, std::string_view bytes, std::string* out = nullptr);
// In the current item's cell: the text is drawn in the cell on a printer drawn on (a bar code
// drawn at once), and the column stays.
void vprn_putconvertedcell(PrintDevice& d, std::string_view bytes, std::string* out = nullptr);
// XML kind only: refused (and nothing written) for an empty tag; on other kinds nothing is
// written either and the answer is 0 (the caller falls back to text).
[[nodiscard]] OutputResult vprn_putelement(PrintDevice& d, std::string_view tag, int convert, std::string_view bytes,
                                           std::string* out = nullptr);
void vprn_putboundary(PrintDevice& d, bool closing, std::string_view tag);
// Sends an init or exit string (">B file", ">T file", ">M", or escaped text).
void vprn_sendcodes(PrintDevice& d, std::string_view codes);
// Copies a file to the device: refused when it cannot be opened.
[[nodiscard]] OutputResult vprn_copyfile(PrintDevice& d, std::string_view path, bool binary, bool convert);
// Prints text on a printer drawn on as lines from the current cell: a line feed (with or
// without a carriage return) makes a new line, a form feed a new page.
void vprn_drawlines(PrintDevice& d, std::string_view text);
// The bytes as they leave the device, unconverted (the raw write of every kind).
void vprn_rawwrite(PrintDevice& d, std::string_view bytes);
// Decodes an init or exit text: "@" and "\" quote the next character, "^" takes its low bits.
std::string vprn_decodecodes(std::string_view codes);

}  // namespace output
