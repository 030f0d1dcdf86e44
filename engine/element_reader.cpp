// The element reader: the registration table, its own tag reader, the walk of a form
// description against the registrations, and the pictures of an "images" container.
#include "engine/element_reader.h"

#include <climits>
#include <vector>

#include "app/context.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "store/codecs.h"
#include "store/table_xml.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_utf8.h"

using namespace core;
using namespace store;

namespace engine {

namespace {

struct Registration {
  int required = 0;
  std::string container;
  int repeatable = 0;
  std::string item;
  int has_items = 0;
  ElemHandler handler;
  int seen = 0;
};

struct ElemState : ContextState {
  std::vector<Registration> registrations;
};

ElemState& state() { return app().state<ElemState>(); }

// Tag reader results (the same meanings as the table dialect's reader); the walk answers with
// these or with the number of an ElemResult above 0.
constexpr int kSelfClosing = -1;
constexpr int kTag = 0;

bool tag_blank(int c) { return c <= 32 || c >= 128; }

// The document with its reading position.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  int peek() const { return pos_ < text_.size() ? uint8_t(text_[pos_]) : -1; }
  void advance() { ++pos_; }

  // Reads one tag: its name, optionally its attributes (name, value, ...) and the content up to
  // the next "<". Returns -1 (self-closing), 0, 1 (no tag) or 2 (malformed).
  int next(std::string& tag, ElemAttributes* attributes, std::string* content) {
    tag.clear();
    if (attributes)
      for (auto& a : *attributes) a.clear();
    if (content) content->clear();

    skip_blanks();
    if (peek() != '<') return int(ElemResult::kElemNoTag);
    advance();
    skip_blanks();
    int c;
    while ((c = peek()) >= 0 && c != '>' && !tag_blank(c)) {
      if (tag.size() == kElemTagNameMax) return int(ElemResult::kElemBadRoot);
      tag += char(c);
      advance();
    }
    bool slash_before_end = false;
    if (c >= 0 && c != '>') {
      size_t entry = 0;
      for (;;) {
        skip_blanks();
        c = peek();
        if (c < 0 || c == '>') break;
        slash_before_end = false;
        if (c == '"') {
          advance();
          std::string value;
          while ((c = peek()) >= 0 && c != '"') {
            if (value.size() < kElemAttrMax) value += char(c);
            advance();
          }
          if (c < 0) return int(ElemResult::kElemBadRoot);
          advance();
          store(attributes, entry++, value);
          continue;
        }
        if (c == '=') {
          advance();
          continue;
        }
        if (c == '/') {
          advance();
          slash_before_end = true;
          continue;
        }
        std::string name;
        while ((c = peek()) >= 0 && c != '=' && c != '>' && c != '"' && !tag_blank(c)) {
          if (name.size() < kElemAttrMax) name += char(c);
          advance();
        }
        if (c == '=') advance();
        if (name.size() > 1 && name.back() == '/' && peek() == '>') {
          slash_before_end = true;
          name.pop_back();
        }
        store(attributes, entry++, name);
      }
    }
    if (peek() != '>') return int(ElemResult::kElemBadRoot);
    advance();
    if (!tag.empty() && tag.back() == '/') {
      tag.pop_back();
      return kSelfClosing;
    }
    if (slash_before_end) return kSelfClosing;
    if (content && (tag.empty() || tag[0] != '/')) {
      // Content beyond the limit is passed over, so that a long value is cut and does not
      // stand where the next tag is expected.
      while ((c = peek()) >= 0 && c != '<') {
        if (c >= 32 && content->size() < kElemContentMax) *content += char(c);
        advance();
      }
      xml_unescape(*content);
    }
    return kTag;
  }

  // Picture content: blanks skipped, then characters up to the next "<" or until size of them
  // (control characters dropped and not counted) were taken.
  std::string picture_content(long size) {
    std::string out;
    while (peek() >= 0 && peek() <= 32) advance();
    int c;
    while (static_cast<long>(out.size()) < size && (c = peek()) >= 0 && c != '<') {
      if (c >= 32) out += char(c);
      advance();
    }
    return out;
  }

 private:
  void skip_blanks() {
    for (int c = peek(); c >= 0 && tag_blank(c); c = peek()) advance();
  }
  static void store(ElemAttributes* attributes, size_t entry, const std::string& text) {
    if (attributes && entry < attributes->size()) (*attributes)[entry] = text;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

std::string attribute_nocase(const ElemAttributes& attributes, std::string_view name) {
  for (size_t i = 0; i + 1 < attributes.size(); i += 2)
    if (!attributes[i].empty() && txt_equal_nocase(attributes[i], name)) return attributes[i + 1];
  return {};
}

long to_size(std::string_view text) {
  long v = txt_to_long(text);
  if (v < 0) return 0;
  return v > INT_MAX ? INT_MAX : v;
}

// The renderer reads bitmaps only: a picture is written when its name says ".bmp" (or
// ".dib") and its bytes begin as a bitmap file does.
bool is_bitmap(std::string_view name, const std::string& bytes) {
  std::string ext = path_extension(name);
  txt_lower(ext);
  return (ext == ".bmp" || ext == ".dib") && bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// Writes a decoded picture as the name says: a bare name into the picture folder, a prefix
// whose folder lies in the data directory into that folder. Anything else is refused, and
// the file is replaced through a new file, never written through a link.
void write_picture(std::string_view name, const std::string& bytes) {
  if (name.empty()) return;
  std::string path;
  // The name is the job's text; the file is named on disk in UTF-8, as the renderer looks for it.
  JobName check = path_resolve_job_name(platform::text_to_system(name), LogicalDir::kDirBMP, &path);
  if (check == JobName::kEmpty) return;
  std::string shown = txt_copy(name, kElemPictureNameMax);
  if (check != JobName::kOk) {
    log_message("Picture refused: " + shown + " (" + path_job_name_reason(check) + ")");
    return;
  }
  if (!is_bitmap(name, bytes)) {
    log_message("Picture refused: " + shown + " (no bitmap)");
    return;
  }
  std::string folder = path_dir_part(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!platform::folder_exists(folder)) platform::make_folder(folder);
  platform::file_replace(path, bytes.data(), bytes.size(), 0644);
}

class Walk {
 public:
  Walk(std::string_view text, std::vector<Registration>& regs) : r_(text), regs_(regs) {}

  int run() {
    for (auto& reg : regs_) reg.seen = 0;
    if (regs_.empty()) return int(ElemResult::kElemBadRoot);
    int res = r_.next(tag_, &attrs_, &content_);
    if (res > 0) return res;
    if (tag_ != regs_[0].container) return int(ElemResult::kElemBadRoot);
    regs_[0].seen = 1;
    if (res == kSelfClosing) return int(ElemResult::kElemOk);
    const std::string root_end = "/" + regs_[0].container;
    if ((res = read_next()) > 0) return res;

    size_t idx = 0;
    bool handled = false;  // the current registration's container came right before this tag
    for (;;) {
      if (tag_ == root_end) return int(ElemResult::kElemOk);
      if (idx > 0 && idx < regs_.size() && handled && tag_ == regs_[idx].container) {
        if (!regs_[idx].repeatable) return int(ElemResult::kElemMisplaced);
      } else if (idx < regs_.size()) {
        ++idx;
      }
      handled = false;
      if (idx < regs_.size() && tag_ == regs_[idx].container) {
        if ((res = handle_container(regs_[idx])) != 0) return res;
        handled = true;
        if ((res = read_next()) > 0) return res;
        continue;
      }
      if (idx < regs_.size() && regs_[idx].required) return int(ElemResult::kElemMisplaced);
      size_t named = find_nocase(tag_);
      if (named < regs_.size()) {
        if (idx < regs_.size() && named > idx) continue;  // this turn ends; the tag waits
        return int(ElemResult::kElemOutOfOrder);
      }
      if ((res = pass_over()) != 0) return res;
      if ((res = read_next()) > 0) return res;
    }
  }

 private:
  int read_next() {
    last_ = r_.next(tag_, &attrs_, &content_);
    return last_;
  }

  size_t find_nocase(std::string_view name) const {
    for (size_t i = 0; i < regs_.size(); ++i)
      if (txt_equal_nocase(regs_[i].container, name)) return i;
    return regs_.size();
  }

  // Skips the element just read with everything inside it.
  int pass_over() {
    if (last_ == kSelfClosing || (!tag_.empty() && tag_[0] == '/')) return 0;
    const std::string name = tag_;
    const std::string end = "/" + name;
    int depth = 0;
    std::string t, content;
    for (;;) {
      int res = r_.next(t, nullptr, &content);
      if (res > 0) return res;
      if (res == kSelfClosing) continue;
      if (t == name) {
        ++depth;
      } else if (t == end) {
        if (depth == 0) return 0;
        --depth;
      }
    }
  }

  static void call(const Registration& reg, std::string_view item, const std::string& pairs,
                   const ElemAttributes& attrs) {
    if (reg.handler) reg.handler(reg.container, item, txt_copy(pairs, kElemPairsMax), int(kElemAttrEntries), attrs);
  }

  int handle_container(Registration& reg) {
    ++reg.seen;
    const ElemAttributes attrs = attrs_;
    const bool empty = last_ == kSelfClosing;
    const std::string end = "/" + reg.container;
    if (!reg.has_items && reg.container == "images") return empty ? 0 : read_pictures();
    if (reg.has_items) {
      if (empty) return 0;
      std::string t, content;
      for (;;) {
        int res = r_.next(t, nullptr, &content);
        if (res > 0) return res;
        if (t == end && res == kTag) return 0;
        if (t != reg.item) return int(ElemResult::kElemBadItem);
        std::string pairs;
        if (res != kSelfClosing && (res = read_item(reg.item, pairs)) != 0) return res;
        call(reg, reg.item, pairs, attrs);
      }
    }
    call(reg, reg.container, reg.container + "=" + content_ + ",", attrs);
    if (empty) return 0;
    std::string t;
    int res = r_.next(t, nullptr, nullptr);
    if (res > 0) return res;
    return t == end ? 0 : int(ElemResult::kElemOutOfOrder);
  }

  // The child elements of one item as "name=content," pairs, up to the item's end tag.
  int read_item(const std::string& item, std::string& pairs) {
    const std::string end = "/" + item;
    std::string child, content, close;
    for (;;) {
      int res = r_.next(child, nullptr, &content);
      if (res > 0) return res;
      if (child == end && res == kTag) return 0;
      if (!child.empty() && child[0] == '/') return int(ElemResult::kElemBadChild);
      // The pairs text is cut to its bound when handed over; stop growing it well before.
      if (pairs.size() <= kElemPairsMax) pairs += child + "=" + content + ",";
      if (res == kSelfClosing) continue;
      res = r_.next(close, nullptr, nullptr);
      if (res > 0) return res;
      if (close != "/" + child) return int(ElemResult::kElemBadChild);
    }
  }

  int read_pictures() {
    std::string t;
    ElemAttributes attrs;
    for (;;) {
      int res = r_.next(t, &attrs, nullptr);
      if (res > 0) return res;
      if (t == "/images" && res == kTag) return 0;
      if (t != "image") return int(ElemResult::kElemBadChild);
      if (res == kSelfClosing) continue;  // no content: nothing to write
      std::string name = txt_copy(attribute_nocase(attrs, "name"), kElemPictureNameMax);
      long size = to_size(attribute_nocase(attrs, "size"));
      int options = attribute_nocase(attrs, "compression") == "vbase64x" ? kB64xCompress : 0;
      std::string data = r_.picture_content(size);
      write_picture(name, b64x_decode(options, data));
      res = r_.next(t, nullptr, nullptr);
      if (res > 0) return res;
      if (t != "/image") return int(ElemResult::kElemImageNotClosed);
    }
  }

  Reader r_;
  std::vector<Registration>& regs_;
  std::string tag_;
  ElemAttributes attrs_;
  std::string content_;
  int last_ = 0;
};

}  // namespace

void elem_clear() { state().registrations.clear(); }

int elem_register(int required, std::string_view container, int repeatable, std::string_view item, int has_items,
                  ElemHandler handler) {
  auto& regs = state().registrations;
  if (regs.size() >= size_t(kElemMaxRegistrations)) return 1;
  Registration reg;
  reg.required = required;
  reg.container = txt_copy(container, kElemNameMax);
  reg.repeatable = repeatable;
  reg.item = txt_copy(item, kElemNameMax);
  reg.has_items = has_items;
  reg.handler = std::move(handler);
  regs.push_back(std::move(reg));
  return 0;
}

ElemResult elem_read(std::string_view document) {
  // The walk works on a copy, so that a handler that changes the registrations cannot pull
  // the table from under it; the counts go back when the table is still the same size.
  std::vector<Registration> regs = state().registrations;
  int res = Walk(document, regs).run();
  auto& live = state().registrations;
  if (live.size() == regs.size())
    for (size_t i = 0; i < regs.size(); ++i) live[i].seen = regs[i].seen;
  return ElemResult(res);
}

int elem_seen(int index) {
  const auto& regs = state().registrations;
  if (index < 0 || size_t(index) >= regs.size()) return -1;
  return regs[size_t(index)].seen;
}

}  // namespace engine
