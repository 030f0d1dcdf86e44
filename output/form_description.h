// Form descriptions: the record that tells the output side how a form looks (fonts, colours,
// brushes, pens, bar-code styles, tables, sections of positioned items), the registry that
// caches loaded descriptions by name, and the reader of the vformat document.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/handle_registry.h"
#include "output/output_result.h"
#include "platform/gdi.h"
#include "store/table_handle.h"

namespace output {

struct PrintDevice;
struct FormDescription;
// A description of the registry; a released description's handle finds nothing.
using FormHandle = core::TypedHandle<FormDescription>;

constexpr size_t kFormCacheNameMax = 255;
constexpr size_t kFormNameMax = 40;
constexpr size_t kFormVersionMax = 30;
constexpr size_t kFormFaceNameMax = 31;
constexpr size_t kFormFileNameMax = 255;
constexpr size_t kFormPatternMax = 79;
constexpr int kFormMaxFiles = 40;
constexpr size_t kSectionNameMax = 12;
constexpr size_t kSectionTextMax = 50;
constexpr size_t kItemTableNameMax = 14;
constexpr size_t kItemFieldNameMax = 12;
constexpr size_t kItemTagMax = 15;
constexpr size_t kFormValueMax = 255;

// Warning category of the reader (source name "scanform") and its numbers.
constexpr int kFormWarnCategory = 7;
constexpr int kFormWarnSection = 106;
constexpr int kFormWarnFiles = 111;
constexpr int kFormWarnFonts = 112;
constexpr int kFormWarnColours = 113;
constexpr int kFormWarnBrushes = 114;
constexpr int kFormWarnPens = 117;
constexpr int kFormWarnBars = 118;

// Numbers and positions come from the form as written and may lie anywhere; what is computed
// from them is kept in the int range.
constexpr int form_clamp_int(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int(v)); }

// Two-character item types as codes: first character * 256 + second.
constexpr uint32_t form_type_code(char a, char b = 0) {
  return b ? (static_cast<uint32_t>(static_cast<unsigned char>(a)) << 8) | static_cast<unsigned char>(b)
           : static_cast<unsigned char>(a);
}

// Layout flags of an item ("flags1" letters).
enum : uint32_t {
  kItemRight = 0x1,
  kItemCentred = 0x2,
  kItemNoClip = 0x4,
  kItemV = 0x8,
  kItemX = 0x10,
  kItemTransparent = 0x20,
  kItemFrame = 0x100,
  kItemRoundFrame = 0x200,
  kItemA = 0x1000,
  kItemLowerV = 0x2000,
  kItemLowerH = 0x4000,
  kItemK = 0x8000,
  kItemH = 0x10000,
  kItemD = 0x20000,
  kItemG = 0x40000,
  kItemP = 0x80000,
  kItemStar = 0x100000,
  kItemU = 0x200000,
  kItemL = 0x400000,
  kItemO = 0x800000,
  kItemLowerX = 0x40000000,
  // Bitmap types ("B3", "BB", "BM", "bd", "bm"): "S", "C" and "X".
  kItemBitmapS = 0x1,
  kItemBitmapC = 0x2,
  kItemBitmapX = 0x4,
};

// Style flags of an item (further "flags1" letters).
enum : uint32_t {
  kStyleM = 0x1,
  kStyleH = 0x2,
  kStyleS = 0x4,
  kStyleJ = 0x8,
  kStyleT = 0x10,
  kStyleE = 0x20,
  kStyleO = 0x40,
  kStyleZ = 0x100,
  kStyleW = 0x200,
  kStyleLowerZ = 0x400,
  kStyleLowerW = 0x800,
  kStyleMillimetres = 0x1000,  // "M": bitmap size in millimetres
  kStyleUpperE = 0x10000,
  kStyleF = 0x20000,
};

// Value kinds of an item ("spec").
enum class ItemValueKind { kLogical = 1, kInteger = 2, kDecimal = 3, kText = 4 };

struct FormFont {
  int id = 0;
  platform::GdiObject handle = 0;  // made at device open
  // The logical font as read; a positive height is in points until the fonts are made, when it
  // becomes minus MulDiv(height, vertical pixels per inch, 72) once, in place. The weight is
  // as read: 0 (no "weight") asks for the face's default weight.
  platform::LogicalFont font;
};

struct FormColour {
  int id = 0;
  platform::GdiObject brush = 0;  // solid brush, made at device open
  platform::Colour colour = 0;    // 0x00BBGGRR
};

struct FormBrush {
  int id = 0;
  platform::GdiObject handle = 0;
  platform::Colour colour = 0;
  int type = 0;
  std::string pattern;  // types 1 to 3: bitmap name (empty when the pattern pool had no room)
};

struct FormPen {
  int id = 0;
  platform::GdiObject handle = 0;
  platform::Colour colour = 0;
  int style = 0;
  int width = 0;
};

struct FormBar {
  int id = 0;
  char type = 0;  // bar type letter
  int mode = 0;
  int flags = 0;
  std::array<int, 4> args{};
  int height = 0;
  bool readable = false;  // "readable" 1: the text in a line under a 1D code
};

struct FormFile {
  int index = 0;
  std::string table_name;              // without ".t"
  store::TableHandle table = nullptr;  // opened by form_open_tables
};

struct FormItem {
  uint32_t type = 0;                        // form_type_code
  int y = 0, x = 0, height = 0, width = 0;  // x negative counts from the right margin
  int x_hundredths = 0, y_hundredths = 0, width_hundredths = 0, height_hundredths = 0;
  int number = 0;  // "id"; 1 and 2 are stored as 5 and 6
  uint32_t flags = 0;
  uint32_t style_flags = 0;
  int first_number = 0;  // the first decimal number in "flags1"
  int font = 0, text_colour = 0, background_colour = 0, brush = 0, e = 0, m = 0, pen = 0, bar = 0;
  int tag_number = 0;
  int has_field = 0;
  std::string table_name;  // up to 14 characters
  std::string field_name;  // up to 12 characters
  ItemValueKind value_kind = ItemValueKind::kText;
  int digits = 0;
  int decimals = 0;  // -1 for a "." with no number
  int left_flag = 0;
  std::string tag;          // up to 15 characters: the element name on the XML device kind
  std::string text;         // the "label" text (counted in the section's text pool)
  std::string second_text;  // type "OB": the part of "label" after its first comma
};

struct FormSection {
  static constexpr uint32_t kMarker = 0xAAEF;
  uint32_t tag = kMarker;
  std::string name;  // up to 12 characters
  std::string text;  // up to 50 characters
  int item_capacity = 1;
  std::vector<FormItem> items;  // item count = items.size() <= item_capacity
  size_t pool_size = 1;         // bytes of the text pool
  size_t pool_used = 0;
  int highest_number = 0;  // the highest item number plus 1
};

struct FormDescription {
  static constexpr uint32_t kMarker = 0xAAFB;
  uint32_t tag = kMarker;
  uint32_t generation = 0;  // set by the registry
  FormHandle parent;        // empty at the top level
  std::vector<FormHandle> children;
  int mode = 0;            // 9 for a description read from vformat
  char type = 0;           // 'C' for a description read from vformat
  std::string cache_name;  // up to 255 characters
  std::string name;        // up to 40 characters
  std::string version;     // up to 30 characters
  // Lists; each reserves its count from its container's "rows" at the first item.
  int font_rows = 0;
  std::vector<FormFont> fonts;
  int colour_rows = 0;
  std::vector<FormColour> colours;
  int brush_rows = 0;
  size_t pattern_pool_size = 0;  // "size" of the brush container
  size_t pattern_pool_used = 0;
  std::vector<FormBrush> brushes;
  int pen_rows = 0;
  std::vector<FormPen> pens;
  int bar_rows = 0;
  std::vector<FormBar> bars;
  std::vector<FormFile> files;                         // at most 40
  std::vector<std::unique_ptr<FormSection>> sections;  // creation order
  platform::GdiObject default_font = 0;                // dialogs only; none when printing
  int users = 0;                                       // devices whose form this is (form_device_load)

  FormDescription() = default;
  FormDescription(const FormDescription&) = delete;
  FormDescription& operator=(const FormDescription&) = delete;
};

// An entry id character as a number: "0".."9" 0..9, "A".."Z" 10..35, "a".."z" 36..61, else 0.
int form_id_code(char c);

// The description cached under cache_name (searched depth first); otherwise, with form_text,
// a new one read from it (linked below parent, or at the top), released again when reading
// fails; none without form text, for a parent that is not registered, or on failure.
FormHandle form_load(FormHandle parent, std::string_view cache_name,
                     std::optional<std::string_view> form_text = std::nullopt);
// The cached description only (no reading).
FormHandle form_find(std::string_view cache_name);
// The description of a handle; none for the empty handle and for one that was released.
FormDescription* form_get(FormHandle form);
// Registers a description made by the caller (linked below parent, or at the top): the
// registry owns it from then on. The empty handle when parent is not registered.
FormHandle form_adopt(std::unique_ptr<FormDescription> form, FormHandle parent = {});
// The descriptions below parent in the order they were linked (the top level for the empty
// handle); none for a parent that is not registered.
std::vector<FormHandle> form_children(FormHandle parent);
// Unlinks and frees the description with its sections and children; a handle that is not
// registered (any more) is passed over. The GDI objects of its entries must have been deleted
// first.
void form_release(FormHandle form);
// Frees every description (at program end; also run at context release).
void form_releaseall();
// How many descriptions the registry holds (the whole tree).
size_t form_count();

// Reads vformat text into form (mode, names, lists, sections): 0, or the element reader's
// nonzero result (or -1 after an allocation failure). On failure form holds what was read.
int form_read(FormDescription& form, std::string_view cache_name, std::string_view form_text);

// The load at device open: with device flag 0x800 the device's form text is read (under the
// source name), otherwise only a description already cached under the source name is used;
// then its tables are opened and the device's form set. kOk, or kNoForm.
[[nodiscard]] OutputResult form_device_load(PrintDevice& d);
// The release at device destroy: the device lets go of its form, and the description is
// released when no other device still holds it. d.form is empty afterwards.
void form_device_release(PrintDevice& d);

// Opens the table "<name>.t" of each file entry; a failed open leaves the entry without table.
void form_open_tables(FormDescription& form);
// The opened table whose name matches after both are reduced to file name without directory
// and extension; none otherwise.
store::TableHandle form_table(const FormDescription& form, std::string_view name);
// The section of that name; an empty name gives the first section.
FormSection* form_section(const FormDescription& form, std::string_view name);

// Entry lookups by id; none when no entry carries it.
const FormColour* form_colour(const FormDescription& form, int id);
// A fill brush for an item: the brush entry of brush_id and the colour entry of colour_id (the
// item's background colour), either none when no entry carries the id. The renderer takes the
// brush entry when it has a brush, else the colour entry's solid brush.
struct FormBrushLookup {
  const FormBrush* brush = nullptr;
  const FormColour* colour = nullptr;
};
FormBrushLookup form_brush(const FormDescription& form, int brush_id, int colour_id);
const FormPen* form_pen(const FormDescription& form, int id);
FormFont* form_font(FormDescription& form, int id);
const FormBar* form_bar(const FormDescription& form, int id);

}  // namespace output
