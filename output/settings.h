// Printer, paper and font settings: the three registries every print device is built from.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi.h"

namespace output {

// Bounds of the setting texts.
constexpr size_t kPrinterNameLen = 12;
constexpr size_t kPrinterTripleLen = 80;  // device, driver, port
constexpr size_t kPrinterFontLen = 15;
constexpr size_t kPrinterCodeLen = 40;  // init, exit
constexpr size_t kPaperNameLen = 12;
constexpr size_t kPaperTypeLen = 6;
constexpr size_t kPaperPrinterLen = 12;
constexpr size_t kPaperFontLen = 14;
constexpr size_t kSectionNameLen = 11;
constexpr size_t kSectionFormLen = 39;
constexpr int kSectionSlots = 10;
constexpr size_t kFontNameLen = 12;
constexpr size_t kFontSecondNameLen = 6;
constexpr size_t kFaceNameLen = 31;

// Printer flags.
constexpr uint32_t kPrKindMask = 0x001F;
constexpr uint32_t kPrDefaultPrinter = 0x0020;
constexpr uint32_t kPrDialogPrinter = 0x0040;
constexpr uint32_t kPrNoFilter = 0x0400;
constexpr uint32_t kPrOverwrite = 0x0800;
constexpr uint32_t kPrFormFeedLines = 0x1000;
constexpr uint32_t kPrFormFeedNone = 0x2000;
constexpr uint32_t kPrLineFeedCrLf = 0x4000;
constexpr uint32_t kPrLineFeedNone = 0x8000;

// Paper flags.
constexpr uint32_t kPaModeMask = 0x003F;
constexpr uint32_t kPaModeMillimetre = 2;
constexpr uint32_t kPaColsFromFont = 0x0100;
constexpr uint32_t kPaFixHeight = 0x0200;
constexpr uint32_t kPaPrMode = 0x1000;

// The settings' default font: height 13, width 0, weight 400, plain, face "Arial".
platform::LogicalFont default_logical_font();

struct PrinterSetting {
  static constexpr uint32_t kMarker = 0xAAFC;
  uint32_t tag = kMarker;
  std::string name;
  std::string device;
  std::string driver;  // for a serial port: the serial settings text
  std::string port;
  std::string font;
  int32_t type = 0;
  uint32_t flags = 0;
  int32_t filter_type = 0;
  std::array<uint8_t, 256> conversion{};
  std::string init;
  std::string exit;
};

struct PaperSetting {
  static constexpr uint32_t kMarker = 0xAAFE;
  uint32_t tag = kMarker;
  std::string name;
  std::string type;
  std::string printer;
  std::string font;
  uint32_t flags = 0;
  int32_t cols = 0, rows = 0, orient = 0;
  int32_t tmarg = 0, lmarg = 0, rmarg = 0, bmarg = 0;
  int32_t horznos = 0, vertnos = 0, horzcols = 0, vertrows = 0;
  std::array<std::string, kSectionSlots> section_names;
  std::array<std::string, kSectionSlots> section_forms;
};

struct FontSetting {
  static constexpr uint32_t kMarker = 0xAAFF;
  uint32_t tag = kMarker;
  std::string name;
  std::string second_name;
  int32_t point_size = 10;
  platform::LogicalFont font = default_logical_font();
};

// Registry operations: 0 on success, 1 when the record cannot be found or made.
int vprn_addprinter(std::string_view name, int type, std::string_view font, uint32_t flags, int filter_type,
                    std::string_view device, std::string_view driver, std::string_view port);
int vprn_setprintercodes(std::string_view name, std::string_view init, std::string_view exit);
int vprn_addpaper(std::string_view name, std::string_view type, std::string_view printer, std::string_view font,
                  uint32_t flags);
int vprn_setpapersize(std::string_view name, int cols, int rows, int orient);
int vprn_setpapermargins(std::string_view name, int tmarg, int lmarg, int rmarg, int bmarg);
int vprn_setpaperlabels(std::string_view name, int horznos, int horzcols, int vertnos, int vertrows);
// Without a description the default font is stored with point size 10.
int vprn_addfont(std::string_view name, std::string_view second_name, const platform::LogicalFont* font = nullptr);

PrinterSetting* vprn_findprinter(std::string_view name);
PaperSetting* vprn_findpaper(std::string_view name);
FontSetting* vprn_findfont(std::string_view name);
void vprn_clearprinters();
void vprn_clearpapers();
void vprn_clearfonts();

// Counts of the registries, in creation order (for the setup window and checks).
size_t vprn_printercount();
size_t vprn_papercount();
size_t vprn_fontcount();

// The printer flags the loader composes from the fields of a "printer.t" row.
uint32_t printer_flags_compose(int prtype, int passthru, int filter, int filemode, int formfeed, int linefeed);
// The paper flags from the fields of a "paper.t" row.
uint32_t paper_flags_compose(std::string_view name, int fixwidth, int fixheight, int prmode, int mm);

// Device kind from the printer flags: 0 Windows printer, 1 pass-through, 2 and 3 byte stream,
// 4 serial port, 5 XML file.
enum class DeviceKind : int;
DeviceKind printer_device_kind(uint32_t flags);

}  // namespace output
