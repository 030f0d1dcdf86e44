// The vformat reader: registers the form containers with the element reader and turns each
// item's "name=value," pairs into the entries, tables, sections and items of a description.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "app/crash_report.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "engine/element_reader.h"
#include "output/form_description.h"

using namespace core;
using namespace engine;

namespace output {

namespace {

// Decimal as the C library reads it, kept in the int range.
int to_int(std::string_view text) {
  // The view need not end in a zero byte, which strtoll needs, so a copy is made. Reading stops at
  // the first character that does not fit, so "12(3" gives 12 and text without a leading number
  // gives 0.
  std::string s(text.substr(0, 64));
  errno = 0;
  return form_clamp_int(std::strtoll(s.c_str(), nullptr, 10));
}

// A container attribute by name (any case); a missing number is 0.
int attribute_number(const ElemAttributes& attrs, std::string_view name) {
  // Names and values alternate in the list, so the step is two; a last name without a value is
  // passed over.
  for (size_t i = 0; i + 1 < attrs.size(); i += 2)
    if (!attrs[i].empty() && txt_equal_nocase(attrs[i], name)) return to_int(attrs[i + 1]);
  return 0;
}
// A missing attribute and an empty one both come back as empty text.
std::string attribute_text(const ElemAttributes& attrs, std::string_view name) {
  for (size_t i = 0; i + 1 < attrs.size(); i += 2)
    if (!attrs[i].empty() && txt_equal_nocase(attrs[i], name)) return attrs[i + 1];
  return {};
}

// A field of the pairs text: the first "name=" anywhere, up to the next ","; "label" runs to
// the end less the final ",". Values are cut at 255 characters.
std::optional<std::string> field(std::string_view pairs, std::string_view name) {
  // The search is not tied to the start of a pair: "y=" also matches inside "cy=", and "name="
  // inside "fieldname=". The shorter name therefore has to stand first in the pairs text.
  std::string key = std::string(name) + "=";
  size_t at = pairs.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = pairs.substr(at + key.size());
  // A label may hold commas of its own, so it has to be the last pair; whatever follows it would
  // be read as label text.
  if (name == "label") {
    if (!rest.empty() && rest.back() == ',') rest.remove_suffix(1);
  } else {
    size_t comma = rest.find(',');
    if (comma != std::string_view::npos) rest = rest.substr(0, comma);
  }
  return txt_copy(rest, kFormValueMax);
}
std::string text_field(std::string_view pairs, std::string_view name) { return field(pairs, name).value_or(""); }
int number_field(std::string_view pairs, std::string_view name) { return to_int(text_field(pairs, name)); }
// Only the first character of the value counts. A missing or empty id becomes 0, which the drawing
// code takes as "none" on an item.
int id_field(std::string_view pairs, std::string_view name) {
  std::string v = text_field(pairs, name);
  return v.empty() ? 0 : form_id_code(v[0]);
}

// Values hold blue in the high byte and red in the low one: "red" is 0x0000FF and "blue" is
// 0xFF0000.
struct NamedColour {
  std::string_view name;
  platform::Colour value;
};
constexpr NamedColour kColourNames[] = {
    {"white", 0xFFFFFF},       {"black", 0x000000},      {"blue", 0xFF0000},    {"lightblue", 0xFFFF80},
    {"green", 0x00FF00},       {"lightgreen", 0x80FF80}, {"red", 0x0000FF},     {"yellow", 0x00FFFF},
    {"lightyellow", 0x80FFFF}, {"cyan", 0xFFFF00},       {"magenta", 0xFF00FF}, {"lightgray", 0xC0C0C0},
    {"gray", 0x808080},
};

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A colour: a name when it begins with a letter, hexadecimal after "0x", else decimal.
platform::Colour parse_colour(std::string_view value) {
  std::string v = txt_copy(value, 19);
  if (v.empty()) return 0;
  // Names match only in the exact lower-case spelling of the table. An unknown name gives 0, the
  // same value as "black".
  if (ascii_letter(v[0])) {
    for (const auto& c : kColourNames)
      if (c.name == v) return c.value;
    return 0;
  }
  // The two prefix characters are skipped before conversion, so "0x0000FF" gives 255, which is
  // red. Only a small "x" counts as the prefix.
  if (v.size() >= 2 && v[0] == '0' && v[1] == 'x')
    return static_cast<platform::Colour>(std::strtoull(v.c_str() + 2, nullptr, 16));
  return static_cast<platform::Colour>(std::strtoll(v.c_str(), nullptr, 10));
}

// "10.5": 10 and 5 hundredths; "10.50": 10 and 50.
void parse_position(std::string_view value, int& whole, int& hundredths) {
  // The conversion stops at the dot by itself, so the whole value can be passed; ".5" gives 0 and
  // 5.
  whole = to_int(value);
  size_t dot = value.find('.');
  hundredths = dot == std::string_view::npos ? 0 : to_int(value.substr(dot + 1));
}

// A one-letter name gets 0 as its second character, just as form_item codes a one-letter type, so
// the two compare equal. Names in the list must not be empty, as n[0] is read unchecked.
bool type_in(uint32_t type, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (type == form_type_code(n[0], n.size() > 1 ? n[1] : 0)) return true;
  return false;
}

// Sets the defaults of the item's type first and then applies the letters from left to right, so a
// later letter overrides a default or an earlier letter: "Tt" ends opaque, "tT" transparent.
// item.type must be set before the call.
void parse_flags1(FormItem& item, std::string_view flags) {
  static constexpr std::pair<char, uint32_t> kLayout[] = {
      {'R', kItemRight},       {'C', kItemCentred}, {'N', kItemNoClip},     {'V', kItemV}, {'X', kItemX},
      {'T', kItemTransparent}, {'r', kItemFrame},   {'o', kItemRoundFrame}, {'A', kItemA}, {'v', kItemLowerV},
      {'h', kItemLowerH},      {'K', kItemK},       {'H', kItemH},          {'D', kItemD}, {'G', kItemG},
      {'P', kItemP},           {'*', kItemStar},    {'U', kItemU},          {'L', kItemL}, {'O', kItemO},
      {'x', kItemLowerX},
  };
  static constexpr std::pair<char, uint32_t> kStyle[] = {
      {'m', kStyleM},      {'h', kStyleH},           {'s', kStyleS},      {'j', kStyleJ}, {'t', kStyleT},
      {'e', kStyleE},      {'o', kStyleO},           {'Z', kStyleZ},      {'W', kStyleW}, {'z', kStyleLowerZ},
      {'w', kStyleLowerW}, {'M', kStyleMillimetres}, {'E', kStyleUpperE}, {'F', kStyleF},
  };
  const bool bitmap = type_in(item.type, {"B3", "BB", "BM", "bd", "bm"});
  if (type_in(item.type, {"T", "I2", "I3", "IC", "RB", "ST", "XB"})) item.flags |= kItemTransparent;
  if (type_in(item.type, {"D",  "B3", "CB", "CE", "CX", "DT", "ED", "EM", "I3", "LB",
                          "LV", "MC", "OB", "PB", "PD", "PF", "PG", "RB", "RP", "XB"}))
    item.flags |= kItemP;
  // Only the first run of digits is kept: "R12C5" stores 12, and the 5 is skipped.
  bool number_seen = false;
  for (size_t i = 0; i < flags.size(); ++i) {
    char c = flags[i];
    if (c >= '0' && c <= '9') {
      if (!number_seen) {
        long long n = 0;
        while (i < flags.size() && flags[i] >= '0' && flags[i] <= '9') {
          // Growth stops once n reaches INT_MAX, so a long run of digits cannot overflow the long
          // long; the clamp below brings the result back into range.
          if (n < INT_MAX) n = n * 10 + (flags[i] - '0');
          ++i;
        }
        // The inner loop stands on the first character after the digits. Stepping back lets the
        // outer ++i land on it again; without this the letter after a number would be lost.
        --i;
        item.first_number = form_clamp_int(n);
        number_seen = true;
      }
      continue;
    }
    // The two tables are searched independently, so one letter can set a bit in each: "h" sets
    // both kItemLowerH and kStyleH.
    for (auto [letter, bit] : kLayout)
      if (c == letter) item.flags |= bit;
    for (auto [letter, bit] : kStyle)
      if (c == letter) item.style_flags |= bit;
    // These run after the tables, so "t" clears the transparent bit and still leaves kStyleT set.
    if (c == 't') item.flags &= ~uint32_t(kItemTransparent);
    if (c == 'p') item.flags &= ~uint32_t(kItemP);
    // For bitmap types these bits come on top of the general ones: "C" sets kItemCentred as well
    // as kItemBitmapC.
    if (bitmap) {
      if (c == 'S') item.flags |= kItemBitmapS;
      if (c == 'C') item.flags |= kItemBitmapC;
      if (c == 'X') item.flags |= kItemBitmapX;
    }
  }
}

void parse_flags2(FormItem& item, std::string_view flags) {
  // The text is read as letter and id in turn: "F1P2" sets the font to the code of "1" and the pen
  // to the code of "2". A "-" in a letter's place ends the reading, and a last letter without an
  // id gets 0.
  for (size_t i = 0; i < flags.size() && flags[i] != '-'; i += 2) {
    int id = i + 1 < flags.size() ? form_id_code(flags[i + 1]) : 0;
    switch (flags[i]) {
      case 'B':
        item.bar = id;
        break;
      case 'C':
        item.text_colour = id;
        break;
      case 'D':
        item.background_colour = id;
        break;
      case 'E':
        item.e = id;
        break;
      case 'F':
        item.font = id;
        break;
      case 'H':
        item.brush = id;
        break;
      case 'M':
        item.m = id;
        break;
      case 'P':
        item.pen = id;
        break;
      default:
        break;  // other letters are passed over with their id
    }
  }
}

// "N5.2": kind letter, optional "-", digits, optional "." and decimals.
void parse_spec(FormItem& item, std::string_view spec) {
  item.value_kind = ItemValueKind::kText;
  // An empty spec leaves the item as text, with the digits, decimals and left flag it already had.
  if (spec.empty()) return;
  char kind = spec[0];
  item.left_flag = spec.size() > 1 && spec[1] == '-';
  // The left flag is set only when a second character exists, so neither offset can run past the
  // end.
  std::string_view rest = spec.substr(item.left_flag ? 2 : 1);
  item.digits = to_int(rest);
  size_t dot = rest.find('.');
  if (dot == std::string_view::npos) {
    item.decimals = 0;
  } else {
    std::string_view after = rest.substr(dot + 1);
    // A dot without a digit after it gives -1, which keeps "N5." apart from "N5" with its 0; both
    // still count as integers below.
    bool has_number = !after.empty() && after[0] >= '0' && after[0] <= '9';
    item.decimals = has_number ? to_int(after) : -1;
  }
  // "N5.2" is decimal because of its decimals. "N10" is decimal too, since ten digits can exceed
  // what an int holds, while "N9" stays an integer.
  if (kind == 'N')
    item.value_kind = item.decimals > 0 || item.digits > 9 ? ItemValueKind::kDecimal : ItemValueKind::kInteger;
  else if (kind == 'L')
    item.value_kind = ItemValueKind::kLogical;
}

// Trimming comes before the quote is taken off, so blanks inside the quotes survive. A closing
// mark is removed only when it equals the opening one.
std::string trim_label(std::string_view label) {
  std::string s = txt_trim_right(txt_trim_left(label));
  if (!s.empty() && (s[0] == '"' || s[0] == '\x1A')) {
    char q = s[0];
    s.erase(0, 1);
    if (!s.empty() && s.back() == q) s.pop_back();
  }
  return s;
}

// The reader's state for one description.
class VformatReader {
 public:
  // The reader keeps a reference and adds straight to the description, which must outlive it.
  VformatReader(FormDescription& form) : form_(form) {}

  void handle(std::string_view container, std::string_view pairs, const ElemAttributes& attrs) {
    // After one failure the remaining items are ignored, so the first warning number is the one
    // reported.
    if (failed_) return;
    // Set before each parsing call so that the catch knows which list ran out of memory. Running
    // out is caught here and does not unwind through the element reader; an unknown container is
    // ignored.
    int number = 0;
    try {
      if (container == "files") {
        number = kFormWarnFiles;
        file(pairs);
      } else if (container == "font") {
        number = kFormWarnFonts;
        font(pairs, attrs);
      } else if (container == "color") {
        number = kFormWarnColours;
        colour(pairs, attrs);
      } else if (container == "brush") {
        number = kFormWarnBrushes;
        brush(pairs, attrs);
      } else if (container == "pen") {
        number = kFormWarnPens;
        pen(pairs, attrs);
      } else if (container == "bar") {
        number = kFormWarnBars;
        bar(pairs, attrs);
      } else if (container == "form") {
        number = kFormWarnSection;
        form_item(pairs, attrs);
      }
    } catch (const std::bad_alloc&) {
      failed_ = number;
    }
  }
  // 0 means that no list ran out of memory; otherwise this is the warning number of the one that
  // did.
  int failed() const { return failed_; }

 private:
  // The first item of a list takes its size from the container's "rows"; entries beyond it
  // are not kept (the lists are never written past their reservation).
  template <class Entry>
  Entry* next_entry(std::vector<Entry>& list, int& rows, bool& reserved, const ElemAttributes& attrs) {
    // "rows" is read from the first item only. If it is missing, the size is 0 and every entry of
    // that list is dropped.
    if (!reserved) {
      reserved = true;
      rows = std::max(0, attribute_number(attrs, "rows"));
    }
    if (int(list.size()) >= rows) return nullptr;
    // The pointer is good only until the list grows again, so callers fill the entry at once and
    // do not keep it.
    return &list.emplace_back();
  }

  void file(std::string_view pairs) {
    if (int(form_.files.size()) >= kFormMaxFiles) return;
    FormFile& f = form_.files.emplace_back();
    // The index is the position in the list, starting at 0. The first file also supplies the table
    // name for fields written without one.
    f.index = int(form_.files.size()) - 1;
    f.table_name = txt_copy(text_field(pairs, "name"), kFormFileNameMax);
  }

  void font(std::string_view pairs, const ElemAttributes& attrs) {
    FormFont* f = next_entry(form_.fonts, form_.font_rows, fonts_reserved_, attrs);
    if (!f) return;
    f->id = id_field(pairs, "id");
    platform::LogicalFont& lf = f->font;
    // Kept as written here. fr_make_objects later turns a positive height from points into a
    // negative pixel height: 10 at 300 pixels per inch becomes -42.
    lf.height = number_field(pairs, "height");
    lf.width = number_field(pairs, "width");
    lf.escapement = number_field(pairs, "escape");
    lf.orientation = number_field(pairs, "orientation");
    lf.weight = number_field(pairs, "weight");
    // Only the low byte counts, so 256 reads as 0 and leaves a switch such as italic off.
    auto byte = [&](std::string_view name) { return number_field(pairs, name) & 0xFF; };
    lf.italic = byte("italic") != 0;
    lf.underline = byte("underline") != 0;
    lf.strike_out = byte("strikeout") != 0;
    lf.char_set = byte("charset");
    lf.out_precision = byte("outprecision");
    lf.clip_precision = byte("clipprecision");
    lf.quality = byte("quality");
    lf.pitch_and_family = byte("pitchandfamily");
    lf.face_name = txt_copy(text_field(pairs, "name"), kFormFaceNameMax);
  }

  void colour(std::string_view pairs, const ElemAttributes& attrs) {
    FormColour* c = next_entry(form_.colours, form_.colour_rows, colours_reserved_, attrs);
    if (!c) return;
    c->id = id_field(pairs, "id");
    c->colour = parse_colour(text_field(pairs, "color"));
  }

  void brush(std::string_view pairs, const ElemAttributes& attrs) {
    // Must come before next_entry, which sets brushes_reserved_; after that call the pool size
    // would never be read.
    if (!brushes_reserved_) form_.pattern_pool_size = size_t(std::max(0, attribute_number(attrs, "size")));
    FormBrush* b = next_entry(form_.brushes, form_.brush_rows, brushes_reserved_, attrs);
    if (!b) return;
    b->id = id_field(pairs, "id");
    b->type = id_field(pairs, "type");
    std::string pattern = text_field(pairs, "pattern");
    // The same "pattern" pair is a picture name for types 1 to 3 and a colour for the others.
    if (b->type >= 1 && b->type <= 3) {
      std::string name = txt_copy(pattern, kFormPatternMax);
      // Each name costs its length plus one. With a pool of 10, "a.bmp" takes 6, and a second name
      // of that length no longer fits: its entry stays in the list, with an empty pattern.
      if (form_.pattern_pool_used + name.size() + 1 <= form_.pattern_pool_size) {
        b->pattern = name;
        form_.pattern_pool_used += name.size() + 1;
      }
    } else {
      b->colour = parse_colour(pattern);
    }
  }

  void pen(std::string_view pairs, const ElemAttributes& attrs) {
    FormPen* p = next_entry(form_.pens, form_.pen_rows, pens_reserved_, attrs);
    if (!p) return;
    p->id = id_field(pairs, "id");
    // Any number is accepted here; when the pen is made, a style outside 0 to 6 becomes solid.
    p->style = number_field(pairs, "type");
    p->width = number_field(pairs, "size");
    p->colour = parse_colour(text_field(pairs, "color"));
  }

  void bar(std::string_view pairs, const ElemAttributes& attrs) {
    FormBar* b = next_entry(form_.bars, form_.bar_rows, bars_reserved_, attrs);
    if (!b) return;
    b->id = id_field(pairs, "id");
    b->mode = id_field(pairs, "mode");
    std::string type = text_field(pairs, "type");
    // Kept as the plain character, unlike id and mode, which go through form_id_code.
    b->type = type.empty() ? 0 : type[0];
    b->args = {number_field(pairs, "arg1"), number_field(pairs, "arg2"), number_field(pairs, "arg3"),
               number_field(pairs, "arg4")};
    b->height = number_field(pairs, "height");
    b->flags = number_field(pairs, "flags");
    b->readable = number_field(pairs, "readable") != 0;
  }

  void form_item(std::string_view pairs, const ElemAttributes& attrs) {
    // Cut to the stored length before the comparison; otherwise an overlong name would never equal
    // its stored form and each item would open a new section.
    std::string name = txt_copy(attribute_text(attrs, "name"), kSectionNameMax);
    // Only the latest section is compared, so items named A, B, A make three sections.
    if (!section_ || section_->name != name) {
      auto s = std::make_unique<FormSection>();
      s->name = name;
      s->text = txt_copy(attribute_text(attrs, "text"), kSectionTextMax);
      // At least one item and one byte of text, so a section without these attributes can still
      // take an item with an empty label.
      s->item_capacity = std::max(1, attribute_number(attrs, "rows"));
      s->pool_size = size_t(std::max(1, attribute_number(attrs, "size")));
      // The section lives on the heap and only its owning pointer moves when the list grows, so
      // this pointer stays good.
      section_ = s.get();
      form_.sections.push_back(std::move(s));
    }
    if (int(section_->items.size()) >= section_->item_capacity) return;

    FormItem item;
    std::string type = text_field(pairs, "type");
    item.type = type.empty() ? 0 : form_type_code(type[0], type.size() > 1 ? type[1] : 0);
    std::string id = text_field(pairs, "id");
    item.number = id == "-" ? 0 : to_int(id);
    // Numbers 1 and 2 are moved to 5 and 6 before highest_number is worked out, so an item written
    // as 1 counts there as 5.
    if (item.number == 1)
      item.number = 5;
    else if (item.number == 2)
      item.number = 6;
    parse_position(text_field(pairs, "y"), item.y, item.y_hundredths);
    parse_position(text_field(pairs, "x"), item.x, item.x_hundredths);
    parse_position(text_field(pairs, "cy"), item.height, item.height_hundredths);
    parse_position(text_field(pairs, "cx"), item.width, item.width_hundredths);
    parse_spec(item, text_field(pairs, "spec"));
    // Needs item.type from above, because the defaults and the bitmap letters depend on it.
    parse_flags1(item, text_field(pairs, "flags1"));
    parse_flags2(item, text_field(pairs, "flags2"));

    std::string nameid = text_field(pairs, "nameid");
    if (nameid != "-") {
      // "TOTAL(3)" gives the tag "TOTAL" and the number 3; without a bracket the whole text is the
      // tag.
      size_t paren = nameid.find('(');
      item.tag = txt_copy(std::string_view(nameid).substr(0, paren), kItemTagMax);
      if (paren != std::string::npos) item.tag_number = to_int(std::string_view(nameid).substr(paren + 1));
    }

    std::string ref = text_field(pairs, "fieldname");
    if (!ref.empty() && ref != "-") {
      item.has_field = 1;
      size_t comma = ref.rfind(',');
      if (comma != std::string::npos) ref.erase(0, comma + 1);
      // The last dot divides, so "a.b.c" is field "c" of table "a.b". Without a dot the table is
      // that of the first file, or empty when there is none, so the files have to be read before
      // the form items.
      size_t dot = ref.rfind('.');
      if (dot == std::string::npos) {
        item.table_name =
            txt_copy(form_.files.empty() ? std::string() : form_.files.front().table_name, kItemTableNameMax);
        item.field_name = txt_copy(ref, kItemFieldNameMax);
      } else {
        item.table_name = txt_copy(std::string_view(ref).substr(0, dot), kItemTableNameMax);
        item.field_name = txt_copy(std::string_view(ref).substr(dot + 1), kItemFieldNameMax);
      }
    }

    // The label and, for "OB", its part after the first comma share the section's text pool.
    std::string label = trim_label(text_field(pairs, "label"));
    // A label that does not fit drops the whole item, not just its text. Later items with shorter
    // labels can still be taken.
    if (section_->pool_used + label.size() + 1 > section_->pool_size) return;
    // Charged before the split, and the split needs no more: "a,b" costs 4, the same as "a" and
    // "b" with one extra each, as the comma's place pays for the second.
    section_->pool_used += label.size() + 1;
    if (item.type == form_type_code('O', 'B')) {
      size_t comma = label.find(',');
      if (comma != std::string::npos) {
        // Copied before the resize below, which cuts this part off.
        item.second_text = label.substr(comma + 1);
        label.resize(comma);
      }
    }
    item.text = std::move(label);
    // One above the highest number used so far. The sum is done in long long so that INT_MAX plus
    // one does not overflow before the clamp.
    section_->highest_number = std::max(section_->highest_number, form_clamp_int(item.number + 1LL));
    section_->items.push_back(std::move(item));
  }

  FormDescription& form_;
  // Null until the first form item arrives; points into form_.sections, which owns the section.
  FormSection* section_ = nullptr;
  // One flag per list, because a size of 0 is a legal result and cannot show whether "rows" was
  // already read.
  bool fonts_reserved_ = false;
  bool colours_reserved_ = false;
  bool brushes_reserved_ = false;
  bool pens_reserved_ = false;
  bool bars_reserved_ = false;
  int failed_ = 0;
};

}  // namespace

// Fills the header fields, then reads the text into the lists. The lists are not emptied first,
// and entries already there would count against the size limits, so the description should come in
// with empty lists.
int form_read(FormDescription& form, std::string_view cache_name, std::string_view form_text) {
  form.mode = 9;
  form.type = 'C';
  form.cache_name = txt_copy(cache_name, kFormCacheNameMax);
  // Only a cache name too long for the name field is reduced to its last path part, and that is
  // cut if still too long.
  form.name =
      form.cache_name.size() > kFormNameMax ? txt_copy(path_base_name(form.cache_name), kFormNameMax) : form.cache_name;
  form.version.clear();

  VformatReader reader(form);
  auto handler = [&reader](std::string_view container, std::string_view, std::string_view pairs, int,
                           const ElemAttributes& attrs) { reader.handle(container, pairs, attrs); };
  // Registrations outlast a single read, so those left by an earlier user are dropped before these
  // are made.
  elem_clear();
  elem_register(1, "vformat", 0, "", 0, nullptr);
  elem_register(0, "files", 0, "filesitem", 1, handler);
  elem_register(0, "font", 0, "fontitem", 1, handler);
  elem_register(0, "color", 0, "coloritem", 1, handler);
  elem_register(0, "brush", 0, "brushitem", 1, handler);
  elem_register(0, "pen", 0, "penitem", 1, handler);
  elem_register(0, "bar", 0, "baritem", 1, handler);
  elem_register(0, "form", 1, "formitem", 1, handler);
  elem_register(0, "images", 0, "", 0, nullptr);
  int result = int(elem_read(form_text));
  // The handler refers to this reader; nothing may call it after the read.
  elem_clear();
  // Checked after the clear, so the handlers are gone on this path too. On failure the entries
  // read so far stay in the description, and the caller gets -1 instead of the element reader's
  // result.
  if (reader.failed()) {
    app_warning(kFormWarnCategory, reader.failed(), {"scanform"});
    return -1;
  }
  return result;
}

}  // namespace output
