// Drawing surfaces for printed output: documents and pages, device caps, fonts, pens,
// brushes, text, shapes and bitmaps on a printer, a PDF file, a PNG picture or a log.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Colours as 0x00BBGGRR, the byte order the stored forms keep.
using Colour = uint32_t;
constexpr Colour rgb(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int colour_red(Colour c) { return c & 0xFF; }
constexpr int colour_green(Colour c) { return (c >> 8) & 0xFF; }
constexpr int colour_blue(Colour c) { return (c >> 16) & 0xFF; }

struct Point {
  int x = 0;
  int y = 0;
};
struct Size {
  int cx = 0;
  int cy = 0;
};
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// A logical font as the settings and forms describe one. A negative height is the
// character height in device pixels, a positive one the cell height; 0 picks a default.
struct LogicalFont {
  int height = 0;
  int width = 0;        // average character width in pixels, 0 for the face's own
  int escapement = 0;   // tenths of a degree, counter-clockwise
  int orientation = 0;  // tenths of a degree
  int weight = 400;     // 100..900; 700 is bold
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  int char_set = 0;
  int out_precision = 0;
  int clip_precision = 0;
  int quality = 0;
  int pitch_and_family = 0;
  std::string face_name;  // Windows-1252, at most 31 characters
};

// Metrics of the font selected into a device, in device pixels.
struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
  int weight = 0;
  bool italic = false;
  bool underline = false;
};

enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5, InsideFrame = 6 };
struct PenSpec {
  PenStyle style = PenStyle::Solid;
  int width = 0;  // 0 draws one pixel wide
  Colour colour = 0;
};

enum class HatchStyle {
  Horizontal = 0,
  Vertical = 1,
  ForwardDiagonal = 2,
  BackwardDiagonal = 3,
  Cross = 4,
  DiagonalCross = 5
};

// A picture in memory as a device-independent bitmap keeps it: rows padded to four bytes,
// bottom row first unless top_down; 1, 4 and 8 bits index the palette, 24 bits are
// blue, green, red.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  int bit_count = 24;
  bool top_down = false;
  std::vector<Colour> palette;
  std::vector<uint8_t> bits;
  int stride() const { return ((bit_count * width + 31) / 32) * 4; }
};

enum class BrushKind { Solid, Hatch, Pattern, Null };
struct BrushSpec {
  BrushKind kind = BrushKind::Solid;
  Colour colour = 0;
  HatchStyle hatch = HatchStyle::Horizontal;
  PixelBuffer pattern;  // for Pattern
};

// Text layout flags of draw_text (bits as the forms store them).
enum : unsigned {
  kDtLeft = 0x0000,
  kDtTop = 0x0000,
  kDtCenter = 0x0001,
  kDtRight = 0x0002,
  kDtVCenter = 0x0004,
  kDtBottom = 0x0008,
  kDtWordBreak = 0x0010,
  kDtSingleLine = 0x0020,
  kDtExpandTabs = 0x0040,
  kDtNoClip = 0x0100,
  kDtCalcRect = 0x0400,
  kDtNoPrefix = 0x0800,
};

enum class BkMode { Transparent = 1, Opaque = 2 };
enum class PolyFillMode { Alternate = 1, Winding = 2 };

enum class DeviceCap {
  HorzRes,     // printable width in pixels
  VertRes,     // printable height in pixels
  HorzSize,    // printable width in millimetres
  VertSize,    // printable height in millimetres
  LogPixelsX,  // pixels per inch
  LogPixelsY,
  PhysicalWidth,  // whole sheet in pixels
  PhysicalHeight,
  PhysicalOffsetX,  // from the sheet's edge to the printable area
  PhysicalOffsetY,
};

// Handles of the objects made on a device context: 0 is none. Each context starts with a
// stock font, a black one-pixel pen and a white solid brush selected.
using GdiObject = int;

class DeviceContext {
 public:
  virtual ~DeviceContext() = default;

  // Documents and pages. start_doc answers false when the output cannot be had.
  virtual bool start_doc(const std::string& document_name) = 0;
  virtual bool start_page() = 0;
  virtual bool end_page() = 0;
  virtual bool end_doc() = 0;
  virtual void abort_doc() = 0;

  virtual int device_caps(DeviceCap cap) const = 0;

  // Objects. select_object answers the object of the same kind it replaced (0 when the
  // handle is unknown); deleting a selected object is refused.
  virtual GdiObject create_font(const LogicalFont& font) = 0;
  virtual GdiObject create_pen(const PenSpec& pen) = 0;
  virtual GdiObject create_brush(const BrushSpec& brush) = 0;
  virtual GdiObject select_object(GdiObject object) = 0;
  virtual bool delete_object(GdiObject object) = 0;
  // The brush made from a stored picture file (".bmp" and what Qt reads); 0 when unreadable.
  virtual GdiObject create_pattern_brush_from_file(const std::string& path) = 0;

  // Metrics of the selected font; the extent of a text in it.
  virtual TextMetrics text_metrics() const = 0;
  virtual Size text_extent(const std::string& text) const = 0;

  // Colours and modes answer the previous value.
  virtual Colour set_text_colour(Colour c) = 0;
  virtual Colour set_bk_colour(Colour c) = 0;
  virtual BkMode set_bk_mode(BkMode mode) = 0;
  virtual PolyFillMode set_poly_fill_mode(PolyFillMode mode) = 0;

  // Text is Windows-1252. text_out draws with its top-left corner at (x, y).
  virtual void text_out(int x, int y, const std::string& text) = 0;
  // Draws text in the rectangle with the kDt flags; answers the height of the text drawn.
  // With kDtCalcRect nothing is drawn and the rectangle is set to the text's bounds.
  virtual int draw_text(const std::string& text, Rect& rect, unsigned format) = 0;

  // Shapes: outlined with the selected pen, filled with the selected brush.
  virtual void move_to(int x, int y) = 0;
  virtual void line_to(int x, int y) = 0;
  virtual void rectangle(const Rect& r) = 0;
  virtual void round_rect(const Rect& r, int corner_width, int corner_height) = 0;
  virtual void ellipse(const Rect& r) = 0;
  virtual void polygon(const std::vector<Point>& points) = 0;
  virtual void fill_rect(const Rect& r, Colour colour) = 0;
  // Many rectangles of one colour at once, without the pen (the bars of a bar code): one
  // filled shape on the page, whatever the selected pen and brush.
  virtual void fill_rects(const std::vector<Rect>& rects, Colour colour) = 0;

  // Pictures scaled into the destination rectangle. False when the file cannot be read.
  virtual bool draw_picture_file(const std::string& path, const Rect& dest) = 0;
  virtual void draw_pixels(const PixelBuffer& pixels, const Rect& dest) = 0;
};

struct PrinterTarget {
  // A CUPS queue by name (empty: the default queue), or a file path ending ".pdf".
  std::string printer;
  int paper_width = 0;   // tenths of a millimetre; 0 takes A4
  int paper_length = 0;  // tenths of a millimetre; 0 takes A4
  bool landscape = false;
  int copies = 1;
  int dpi = 300;  // device pixels per inch
  // Border of the sheet the device cannot print on, in tenths of a millimetre.
  int unprintable_margin = 0;
  // A PDF file that already holds pages keeps them, and the new document's pages follow.
  bool append = false;
};

// True when a printer text names a PDF file rather than a queue.
bool is_pdf_target(const std::string& printer);

// A printer or PDF file drawn on with Qt; a queue gets the document when it ends.
// Answers null when the target cannot be had (an unknown queue).
std::unique_ptr<DeviceContext> make_printer_dc(const PrinterTarget& target);
// A white picture of width x height pixels written to png_path at every page end (page 2
// and later as "<name>-2.png" and so on).
std::unique_ptr<DeviceContext> make_image_dc(const std::string& png_path, int width, int height, int dpi);
// RecordingDC (platform/gdi_recording.h) draws nothing and logs every call, for unit tests.

}  // namespace platform
