// The printer, paper and font registries of the context, and the flags the loader composes.
#include "output/settings.h"

#include "app/context.h"
#include "app/text.h"
#include "output/device_sink.h"

using namespace core;

namespace output {

namespace {

// Each registry keeps its records in creation order; a record is trusted only with its marker.
struct SettingsState : ContextState {
  // The list owns each record through its own pointer, so a record's address stays the same while
  // others are added.
  std::list<std::unique_ptr<PrinterSetting>> printers;
  std::list<std::unique_ptr<PaperSetting>> papers;
  std::list<std::unique_ptr<FontSetting>> fonts;
};

// The registries belong to the context app() returns, so all functions here work on that context's
// records.
SettingsState& settings() { return app().state<SettingsState>(); }

// Names must match exactly, including case. The name is compared as given, without the bound that
// find_or_append applies before storing.
template <class T>
T* find_in(std::list<std::unique_ptr<T>>& list, std::string_view name) {
  for (auto& r : list)
    if (r && r->tag == T::kMarker && r->name == name) return r.get();
  return nullptr;
}

// The record of name, or a new one appended; an existing record is overwritten in place.
template <class T>
T* find_or_append(std::list<std::unique_ptr<T>>& list, std::string_view name, size_t bound) {
  // The bounded name serves for both the search and the new record, so adding the same overlong
  // name twice reaches one record.
  std::string key = txt_copy(name, bound);
  if (T* r = find_in(list, key)) return r;
  list.push_back(std::make_unique<T>());
  list.back()->name = key;
  return list.back().get();
}

}  // namespace

// The vprn_addfont fallback and the initial value of FontSetting::font both come from here, so a
// change affects both.
platform::LogicalFont default_logical_font() {
  platform::LogicalFont f;
  f.height = 13;
  f.width = 0;
  f.weight = 400;
  f.face_name = "Arial";
  return f;
}

// Adding an existing name replaces its settings but keeps the record and its address, so pointers
// already handed out see the new values.
int vprn_addprinter(std::string_view name, int type, std::string_view font, uint32_t flags, int filter_type,
                    std::string_view device, std::string_view driver, std::string_view port) {
  PrinterSetting* p = find_or_append(settings().printers, name, kPrinterNameLen);
  if (!p) return 1;
  p->device = txt_copy(device, kPrinterTripleLen);
  p->driver = txt_copy(driver, kPrinterTripleLen);
  p->port = txt_copy(port, kPrinterTripleLen);
  p->font = txt_copy(font, kPrinterFontLen);
  p->type = type;
  p->flags = flags;
  p->filter_type = filter_type;
  // The codes are emptied here, so vprn_setprintercodes must be called after this, and again after
  // every repeated add.
  p->init.clear();
  p->exit.clear();
  // Filter types 3, 4, 6 and 7 bring their own character table; all others use the identity.
  int table = (filter_type == 3 || filter_type == 4 || filter_type == 6 || filter_type == 7) ? filter_type : 0;
  // The table is copied into the record; later changes to the context's table do not reach
  // printers already added.
  p->conversion = app().char_tables[table];
  return 0;
}

// Works only on a printer already added; otherwise it returns 1 and creates nothing.
int vprn_setprintercodes(std::string_view name, std::string_view init, std::string_view exit) {
  PrinterSetting* p = vprn_findprinter(name);
  if (!p) return 1;
  p->init = txt_copy(init, kPrinterCodeLen);
  p->exit = txt_copy(exit, kPrinterCodeLen);
  return 0;
}

// Section names and forms are not touched, so they survive when an existing paper is added again.
int vprn_addpaper(std::string_view name, std::string_view type, std::string_view printer, std::string_view font,
                  uint32_t flags) {
  PaperSetting* p = find_or_append(settings().papers, name, kPaperNameLen);
  if (!p) return 1;
  p->type = txt_copy(type, kPaperTypeLen);
  p->printer = txt_copy(printer, kPaperPrinterLen);
  p->font = txt_copy(font, kPaperFontLen);
  p->flags = flags;
  // With no mode bits set, size, margins and labels are reset to a plain 80 by 72 page, so the
  // setters below must run after this call. With a mode set, an existing paper keeps its values
  // and a new one starts with zeros.
  if ((flags & kPaModeMask) == 0) {
    p->cols = 80;
    p->rows = 72;
    p->orient = 0;
    p->tmarg = p->lmarg = p->rmarg = p->bmarg = 0;
    p->horznos = p->vertnos = p->horzcols = p->vertrows = 0;
  }
  return 0;
}

int vprn_setpapersize(std::string_view name, int cols, int rows, int orient) {
  PaperSetting* p = vprn_findpaper(name);
  if (!p) return 1;
  p->cols = cols;
  p->rows = rows;
  p->orient = orient;
  return 0;
}

int vprn_setpapermargins(std::string_view name, int tmarg, int lmarg, int rmarg, int bmarg) {
  PaperSetting* p = vprn_findpaper(name);
  if (!p) return 1;
  p->tmarg = tmarg;
  p->lmarg = lmarg;
  p->rmarg = rmarg;
  p->bmarg = bmarg;
  return 0;
}

// Each count is followed by its size, across first and then down, while PaperSetting declares both
// counts first. All are integers, so a mixed-up order compiles silently.
int vprn_setpaperlabels(std::string_view name, int horznos, int horzcols, int vertnos, int vertrows) {
  PaperSetting* p = vprn_findpaper(name);
  if (!p) return 1;
  p->horznos = horznos;
  p->horzcols = horzcols;
  p->vertnos = vertnos;
  p->vertrows = vertrows;
  return 0;
}

int vprn_addfont(std::string_view name, std::string_view second_name, const platform::LogicalFont* font) {
  FontSetting* f = find_or_append(settings().fonts, name, kFontNameLen);
  if (!f) return 1;
  f->second_name = txt_copy(second_name, kFontSecondNameLen);
  // A given description leaves point_size alone: 10 for a new record, the earlier value for an
  // existing one.
  if (font) {
    f->font = *font;
    // The bound is applied to the record's own copy; the caller's description stays unchanged.
    f->font.face_name = txt_copy(f->font.face_name, kFaceNameLen);
  } else {
    f->font = default_logical_font();
    f->point_size = 10;
  }
  return 0;
}

// The registry keeps ownership of the record. The pointer is null for an unknown name and stays
// valid until the registry is cleared.
PrinterSetting* vprn_findprinter(std::string_view name) { return find_in(settings().printers, name); }
PaperSetting* vprn_findpaper(std::string_view name) { return find_in(settings().papers, name); }
FontSetting* vprn_findfont(std::string_view name) { return find_in(settings().fonts, name); }
// Clearing destroys the records, so pointers obtained from the find functions must not be used
// afterwards.
void vprn_clearprinters() { settings().printers.clear(); }
void vprn_clearpapers() { settings().papers.clear(); }
void vprn_clearfonts() { settings().fonts.clear(); }
size_t vprn_printercount() { return settings().printers.size(); }
size_t vprn_papercount() { return settings().papers.size(); }
size_t vprn_fontcount() { return settings().fonts.size(); }

// Type 7 with filter 1, filemode 0, formfeed 2 and linefeed 1 gives 0x11 + 0x0800 + 0x2000 +
// 0x4000 = 0x6811.
uint32_t printer_flags_compose(int prtype, int passthru, int filter, int filemode, int formfeed, int linefeed) {
  uint32_t flags = 0;
  switch (prtype) {
    case 0:
      // Types 0 and 2 set bits outside kPrKindMask, so printer_device_kind sees kind 0 and returns
      // the GDI kind.
      flags |= 0x20;
      break;
    case 1:
      // Only type 1 looks at passthru; with 0 no kind bit is set and the printer counts as GDI.
      flags |= passthru != 0 ? 1 : 0;
      break;
    case 2:
      flags |= 0x40;
      break;
    case 3:
      flags |= 0x10;
      break;
    case 4:
      flags |= 2;
      break;
    case 5:
      flags |= 4;
      break;
    case 6:
      flags |= 8;
      break;
    case 7:
      flags |= 0x11;
      break;
    case 8:
      flags |= 0x14;
      break;
    default:
      break;
  }
  // For filter and filemode it is zero that sets a flag. For the two feeds only 1 and 2 do, and
  // other values leave both bits clear.
  if (filter == 0) flags |= kPrNoFilter;
  if (filemode == 0) flags |= kPrOverwrite;
  if (formfeed == 1) flags |= kPrFormFeedLines;
  if (formfeed == 2) flags |= kPrFormFeedNone;
  if (linefeed == 1) flags |= kPrLineFeedCrLf;
  if (linefeed == 2) flags |= kPrLineFeedNone;
  return flags;
}

uint32_t paper_flags_compose(std::string_view name, int fixwidth, int fixheight, int prmode, int mm) {
  uint32_t flags = 0;
  // The two tests run in opposite senses: a width that is not fixed sets its flag, a height that
  // is fixed sets its own.
  if (fixwidth == 0) flags |= kPaColsFromFont;
  if (fixheight != 0) flags |= kPaFixHeight;
  if (prmode == 1) flags |= kPaPrMode;
  // The mode bits are cleared before the new mode goes in, so modes never mix. "A4MM" with
  // fixwidth 0, fixheight 1 and prmode 0 gives 0x0302, and the set mode makes vprn_addpaper skip
  // its default size.
  if (name == "A4MM" || mm != 0) flags = (flags & ~kPaModeMask) | kPaModeMillimetre;
  return flags;
}

DeviceKind printer_device_kind(uint32_t flags) {
  // The masked value is compared as a whole because kinds share bits: 0x11 contains 0x01 yet means
  // serial. Values not listed, such as 0x08 and 0x10, fall to GDI.
  switch (flags & kPrKindMask) {
    case 0x01:
      return DeviceKind::kKindPassThrough;
    case 0x02:
      return DeviceKind::kKindStream;
    case 0x04:
      return DeviceKind::kKindStream2;
    case 0x11:
      return DeviceKind::kKindSerial;
    case 0x14:
      return DeviceKind::kKindXml;
    default:
      return DeviceKind::kKindGdi;
  }
}

}  // namespace output
