// Running a section: slots, the fit of body sections, item placement and actions, the line
// end, and the page head and foot flow around sections.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "app/text.h"
#include "output/form_render.h"
#include "output/section_interpreter_internal.h"
#include "store/table.h"

using namespace core;

namespace output {

namespace {

constexpr uint32_t T(char a, char b = 0) { return form_type_code(a, b); }
// Call-form items may nest; a section that calls itself would otherwise never end.
constexpr int kMaxNesting = 16;

// What an item does, by its type; types of the form format that only dialogs use do nothing.
enum class ItemAction : uint8_t {
  kNothing,
  kIf,
  kElseIf,
  kElse,
  kEndIf,
  kAdvance,         // "A": advance to a row
  kCopyBinary,      // "B": copy a file as binary
  kControlString,   // "C": the text as a control string
  kField,           // "D", "J": a data field at its row and column
  kFieldInCell,     // "d": a data field in its cell
  kNewPage,         // "F"
  kLetterCodes,     // "Q": control characters coded as letters
  kSystemVariable,  // "S"
  kText,            // "T": text with field references at its row and column
  kTextInCell,      // "t": text with field references in its cell
  kCentredFill,     // "W": text centred on a fill character
  kCopyText,        // "X": copy a text file
  kDirective,       // "x"
  kShape,           // "r", "o", "e", "c", "l", "i"
  kBitmap,          // "BM", "bm": a bitmap named by the text
  kFieldBitmap,     // "bd": a bitmap named by a field value
  kCallForm,        // "CF": another section, in slot 7
};

struct ItemKind {
  uint32_t type;
  ItemAction action;
};
constexpr ItemKind kItemKinds[] = {
    {T('I', 'F'), ItemAction::kIf},        {T('E', 'I'), ItemAction::kElseIf}, {T('E', 'L'), ItemAction::kElse},
    {T('I', 'E'), ItemAction::kEndIf},     {T('A'), ItemAction::kAdvance},     {T('B'), ItemAction::kCopyBinary},
    {T('C'), ItemAction::kControlString},  {T('D'), ItemAction::kField},       {T('J'), ItemAction::kField},
    {T('d'), ItemAction::kFieldInCell},    {T('F'), ItemAction::kNewPage},     {T('Q'), ItemAction::kLetterCodes},
    {T('S'), ItemAction::kSystemVariable}, {T('T'), ItemAction::kText},        {T('t'), ItemAction::kTextInCell},
    {T('W'), ItemAction::kCentredFill},    {T('X'), ItemAction::kCopyText},    {T('x'), ItemAction::kDirective},
    {T('r'), ItemAction::kShape},          {T('o'), ItemAction::kShape},       {T('e'), ItemAction::kShape},
    {T('c'), ItemAction::kShape},          {T('l'), ItemAction::kShape},       {T('i'), ItemAction::kShape},
    {T('B', 'M'), ItemAction::kBitmap},    {T('b', 'm'), ItemAction::kBitmap}, {T('b', 'd'), ItemAction::kFieldBitmap},
    {T('C', 'F'), ItemAction::kCallForm},
};

ItemAction action_of(uint32_t type) {
  for (const ItemKind& k : kItemKinds)
    if (k.type == type) return k.action;
  return ItemAction::kNothing;
}

bool is_condition(ItemAction a) {
  return a == ItemAction::kIf || a == ItemAction::kElseIf || a == ItemAction::kElse || a == ItemAction::kEndIf;
}

int divisor_of(const PrintDevice& d) { return d.divisor > 0 ? d.divisor : 1; }

// The pixel rectangle of an item at (row, column).
platform::Rect item_rect(const PrintDevice& d, const FormItem& it, int row, int column) {
  int cw = d.char_width, lh = d.line_height, div = divisor_of(d);
  platform::Rect r;
  r.left = fr_muldiv(cw, column, div) + d.label_column * d.label_shift + fr_muldiv(cw, it.x_hundredths, div) / 100;
  r.top = fr_muldiv(lh, row, div) + fr_muldiv(lh, it.y_hundredths, div) / 100;
  r.right = r.left + fr_muldiv(it.width, cw, div) + fr_muldiv(cw, it.width_hundredths, div) / 100;
  r.bottom = r.top + fr_muldiv(it.height, lh, div) + fr_muldiv(lh, it.height_hundredths, div) / 100;
  return r;
}

bool is_xml(const PrintDevice& d) { return d.traits().elements; }

// Text at the position: the XML element of the item's tag (an item without a tag writes
// nothing there), else converted text.
void put_text(PrintDevice& d, const FormItem& it, std::string_view text) {
  if (is_xml(d))
    (void)vprn_putelement(d, it.tag, 1, text);
  else
    vprn_putconverted(d, text);
}

// Text in the item's cell: the XML element, else converted text drawn in the cell.
void put_cell(PrintDevice& d, const FormItem& it, std::string_view text) {
  if (is_xml(d)) {
    (void)vprn_putelement(d, it.tag, 1, text);
    return;
  }
  vprn_putconvertedcell(d, text);
}

// "^B", a bar type letter, four width digits, ",", a height, ",", the data.
struct InlineBar {
  char type = 0;
  std::array<int, 4> widths{};
  int height = 0;
  std::string data;
};
bool inline_bar(std::string_view text, InlineBar& out) {
  if (text.size() <= 11 || text.substr(0, 2) != "^B") return false;
  out.type = text[2];
  for (int i = 0; i < 4; ++i) {
    char c = text[size_t(3 + i)];
    out.widths[size_t(i)] = c >= '0' && c <= '9' ? c - '0' : 0;
  }
  size_t comma = text.find(',', 7);
  if (comma == std::string_view::npos) return false;
  size_t second = text.find(',', comma + 1);
  if (second == std::string_view::npos) return false;
  out.height = int(txt_to_long(txt_copy(text.substr(comma + 1, second - comma - 1), 31)));
  out.data = std::string(text.substr(second + 1));
  return true;
}

void queue_inline(PrintDevice& d, const InlineBar& b, std::string_view data, int row, int column) {
  fr_queue_barcode(d, 0, row, column, b.type, 0, b.widths, b.height, data);
}

int number_of(std::string_view text) { return int(txt_to_long(txt_copy(text, 31))); }

// The fill character centred text of a "W" item.
std::string centred_fill(const PrintDevice& d, std::string_view text, int column) {
  int width = d.paper.cols - d.paper.rmarg - column;
  if (width <= 0 || text.empty()) return {};
  std::string out(size_t(width), text[0]);
  int start = (width - int(text.size())) / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    int at = start + int(i);
    if (at >= 0 && at < width) out[size_t(at)] = text[i];
  }
  return out;
}

// A nested run leaves the section rows, current item and rectangle of the outer run as they were.
OutputResult run_nested(PrintDevice& d, SectionSlot slot) {
  int rows = d.section_rows;
  FormItem* item = d.current_item;
  platform::Rect rect = d.rectangle;
  OutputResult rc = sect_run(d, int(slot));
  d.section_rows = rows;
  d.current_item = item;
  d.rectangle = rect;
  return rc;
}

// The page head after the top margin.
void run_margin_head(PrintDevice& d) {
  // The heads and feet around a section answer nothing to it.
  for (SectionSlot slot : kMarginHeadSlots) (void)run_nested(d, slot);
}

// Skips to the top margin when it lies inside the printable rows (a wrap to a new page ends it).
void skip_to_top_margin(PrintDevice& d) {
  if (d.paper.tmarg < d.paper.rows - d.paper.bmarg)
    while (d.row < d.paper.tmarg) {
      vprn_newline(d, d.printer.flags);
      if (d.row == 0) break;
    }
}

// "CF": the nested section in slot 7, whose former contents come back afterwards.
OutputResult call_form(PrintDevice& d, std::string_view text) {
  std::string file, section;
  size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    section = std::string(text);
  } else {
    file = std::string(text.substr(0, comma));
    section = std::string(text.substr(comma + 1));
  }
  const size_t slot = size_t(SectionSlot::kCallForm);
  std::string old_name = d.paper.section_names[slot], old_file = d.paper.section_forms[slot];
  d.paper.section_names[slot] = txt_copy(section, kSectionNameLen);
  d.paper.section_forms[slot] = txt_copy(file, kSectionFormLen);
  OutputResult rc = run_nested(d, SectionSlot::kCallForm);
  d.paper.section_names[slot] = old_name;
  d.paper.section_forms[slot] = old_file;
  return rc;
}

void condition_item(const PrintDevice& d, SectionRun& run, ItemAction action, std::string_view text) {
  // Level 0 counts as active and taken. A branch opens only where its parent prints: an "EI"
  // passed over after a taken branch keeps its taken flag but is not active.
  auto parent_taken = [&](int level) { return level - 1 <= 0 ? true : run.active[size_t(level - 1)]; };
  int L = run.level;
  switch (action) {
    case ItemAction::kIf: {
      if (L >= kConditionLevels - 1) return;
      ++run.level;
      bool v = parent_taken(run.level) && sect_condition(d, text);
      run.active[size_t(run.level)] = run.taken[size_t(run.level)] = v;
      break;
    }
    case ItemAction::kElseIf:
      if (L <= 0) return;
      if (!run.taken[size_t(L)]) {
        bool v = parent_taken(L) && sect_condition(d, text);
        run.active[size_t(L)] = run.taken[size_t(L)] = v;
      } else {
        run.active[size_t(L)] = false;
      }
      break;
    case ItemAction::kElse: {
      if (L <= 0) return;
      bool v = parent_taken(L) && !run.taken[size_t(L)];
      run.active[size_t(L)] = run.taken[size_t(L)] = v;
      break;
    }
    case ItemAction::kEndIf:
      if (run.level > 0) --run.level;
      break;
    default:
      break;  // not a condition
  }
}

// One item's action; an answer other than kOk ends the run with it.
OutputResult act(PrintDevice& d, SectionRun& run, ItemAction action, const FormItem& it, int row, int column) {
  switch (action) {
    case ItemAction::kAdvance: {
      int target = number_of(sect_substitute(d, &it, it.text));
      if (target == 0) return OutputResult::kOk;
      target = target < 0 ? target + d.paper.rows - d.paper.bmarg : target + d.paper.tmarg;
      if (d.row < target) vprn_moveto(d, target, 0);
      run.base_row = d.row;
      break;
    }
    case ItemAction::kCopyBinary:
      (void)vprn_copyfile(d, it.text, true, false);  // a file that cannot be opened copies nothing
      break;
    case ItemAction::kControlString:
      if (d.traits().takes_raw_bytes) {
        int col = d.column;
        vprn_rawwrite(d, vprn_decodecodes(it.text));
        d.column = col;
      }
      break;
    case ItemAction::kField: {
      std::string value;
      if (!sect_field_value(d, it, value)) return OutputResult::kOk;
      vprn_moveto(d, row, column);
      InlineBar bar;
      if (inline_bar(it.text, bar))
        queue_inline(d, bar, value, row, column);
      else
        put_text(d, it, value);
      break;
    }
    case ItemAction::kFieldInCell: {
      std::string value;
      if (!sect_field_value(d, it, value)) return OutputResult::kOk;
      put_cell(d, it, value);
      break;
    }
    case ItemAction::kNewPage:
      vprn_newpage(d);
      break;
    case ItemAction::kLetterCodes: {
      std::string bytes(it.text);
      for (char& c : bytes) c = char(static_cast<unsigned char>(c) - 64);
      vprn_moveto(d, row, column);
      if (is_xml(d))
        (void)vprn_putelement(d, it.tag, 0, bytes);
      else
        vprn_puttext(d, bytes);
      break;
    }
    case ItemAction::kSystemVariable: {
      std::string text = sect_sysvar(d, it.text);
      vprn_moveto(d, row, column);
      put_text(d, it, text);
      break;
    }
    case ItemAction::kText: {
      std::string text = sect_substitute(d, &it, it.text);
      vprn_moveto(d, row, column);
      InlineBar bar;
      if (inline_bar(text, bar))
        queue_inline(d, bar, bar.data, row, column);
      else
        put_text(d, it, text);
      break;
    }
    case ItemAction::kTextInCell:
      put_cell(d, it, sect_substitute(d, &it, it.text));
      break;
    case ItemAction::kCentredFill: {
      std::string text = centred_fill(d, it.text, column);
      vprn_moveto(d, row, column);
      if (!text.empty()) vprn_putconverted(d, text);
      break;
    }
    case ItemAction::kCopyText:
      (void)vprn_copyfile(d, it.text, false, false);
      break;
    case ItemAction::kDirective:
      sect_directive(d, run, it.text);
      if (run.ended) return run.result;
      break;
    case ItemAction::kShape:
      fr_shape(d, it.type);
      break;
    case ItemAction::kBitmap:
      fr_bitmap(d, it.text);
      break;
    case ItemAction::kFieldBitmap: {
      std::string file;
      if (sect_field_value(d, it, file)) fr_bitmap(d, file);
      break;
    }
    case ItemAction::kCallForm:
      if (d.section_depth >= kMaxNesting) return OutputResult::kOk;
      return call_form(d, it.text);
    default:
      break;  // conditions act before; the other types do nothing here
  }
  return OutputResult::kOk;
}

}  // namespace

void sect_head_after_margin(PrintDevice& d) {
  vprn_newpage(d);
  skip_to_top_margin(d);
  run_margin_head(d);
}

OutputResult sect_run(PrintDevice& d, int slot) {
  if (!sect_is_slot(slot)) return OutputResult::kBadSlot;
  // Sections run sections (page head and foot, label end, "CF"); a form whose label-end
  // section ends the label again would otherwise recurse until the stack is gone.
  if (d.section_depth >= kMaxNesting) return OutputResult::kOk;
  const std::string& name = d.paper.section_names[size_t(slot)];
  if (name.empty()) return OutputResult::kNoForm;
  const std::string& file = d.paper.section_forms[size_t(slot)];
  // While a section of another form file runs, d.form is that form; slots without a file
  // still take their sections from the device's own form.
  FormHandle own = d.section_depth == 0 ? d.form : d.section_own_form;
  FormHandle form = file.empty() ? own : form_find(file);
  const FormDescription* description = form_get(form);
  if (!description) return OutputResult::kNoForm;
  FormSection* section = form_section(*description, name);
  if (!section) return OutputResult::kNoSection;
  if (section->items.empty()) return OutputResult::kNoItems;
  d.section_rows = form_clamp_int(int64_t(section->items.back().y) + 1);

  FormHandle device_form = d.form;
  FormHandle outer_own = d.section_own_form;
  d.section_own_form = own;
  ++d.section_depth;
  if (!d.page_begun) sect_beginpage(d);
  const int rows = form_clamp_int(int64_t(section->items.back().y) + 1);
  d.section_rows = rows;
  const bool body = sect_is_body(slot);
  if (body) {
    if (d.paper.rows > 0) {
      if (d.paper.rows - d.paper.bmarg - rows < d.row) {
        sect_head_after_margin(d);
      } else if (d.row == 0) {
        run_margin_head(d);
      }
      d.section_rows = rows;
    }
    vprn_putboundary(d, false, section->name);
  }

  // Field lookups and the renderer take the tables and entries of the section's own form.
  d.form = form;
  SectionRun run;
  run.base_row = d.row;
  run.left_offset = d.paper.horzcols * d.label_column + d.paper.lmarg;
  OutputResult rc = OutputResult::kOk;
  FormItem* outer_item = d.current_item;
  for (FormItem& it : section->items) {
    int64_t wanted = it.x < 0 ? int64_t(d.paper.cols) - d.paper.rmarg + it.x : int64_t(it.x) + run.left_offset;
    int column = form_clamp_int(wanted);
    int row = form_clamp_int(int64_t(run.base_row) + it.y);
    d.rectangle = item_rect(d, it, row, column);
    d.current_item = &it;
    const ItemAction action = action_of(it.type);
    if (is_condition(action)) {
      condition_item(d, run, action, it.text);
      continue;
    }
    if (run.level > 0 && !run.active[size_t(run.level)]) continue;
    rc = act(d, run, action, it, row, column);
    if (rc != OutputResult::kOk) break;
  }
  d.current_item = outer_item;
  d.form = device_form;
  if (rc == OutputResult::kOk) {
    if (body) vprn_putboundary(d, true, section->name);
    if (run.line_feed && action_of(section->items.back().type) != ItemAction::kAdvance) {
      if (d.paper.rows == 0 || d.row + 1 < d.paper.rows)
        vprn_newline(d, (d.device_flags & kDevNoLineEnd) ? kPrLineFeedNone : d.printer.flags);
      else
        vprn_newpage(d);
    }
  }
  --d.section_depth;
  d.section_own_form = outer_own;
  return rc;
}

void sect_beginpage(PrintDevice& d) {
  if (d.page_begun) return;
  d.page_begun = 1;
  d.page_ending = 0;
  (void)run_nested(d, SectionSlot::kPageHead);
  skip_to_top_margin(d);
  run_margin_head(d);
  d.label_top_row = d.row;
}

void sect_endlabel(PrintDevice& d, int force) {
  if (!d.page_begun) return;
  d.page_ending = 1;
  for (SectionSlot slot : kFootSlots) (void)run_nested(d, slot);
  d.label_column += 1;
  if (d.label_column < d.paper.horznos) {
    d.row = d.label_top_row;
  } else {
    d.label_column = 0;
    d.label_row += 1;
    if (d.label_row < d.paper.vertnos) {
      int target = d.label_top_row + d.paper.vertrows;
      // A target beyond the sheet would be passed by the wrap to a new page: stop there.
      while (d.row < target) {
        vprn_newline(d, d.printer.flags);
        if (d.row == 0) break;
      }
    } else {
      if (force || d.row > 0) vprn_newpage(d);
      d.page_number = 1;
      d.label_row = 0;
    }
  }
  d.page_begun = 0;
  d.page_ending = 0;
}

}  // namespace output
