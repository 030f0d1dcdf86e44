// The table XML dialect: tag reader (text and file), vtable and tabledata readers, the XML
// data file writer, and the five entities.
#include "store/table_xml.h"

#include <cstdio>
#include <cstring>

#include "app/logical_dirs.h"
#include "app/text.h"
#include "store/save_file.h"
#include "store/table_merge.h"
#include "store/table_object.h"
#include "store/vfh.h"

using namespace core;

namespace store {

namespace {
// A text with its position.
struct TextSource {
  // The position belongs to the caller, so every advance shows there at once; tb_fromxml relies on
  // this to rewind its reader.
  std::string_view text;
  size_t& pos;
  // The cast keeps bytes from 128 up positive, so that -1 can only mean the end.
  int peek() const { return pos < text.size() ? uint8_t(text[pos]) : -1; }
  void advance() { ++pos; }
};

// An open stream with one pending character (0 none, -1 the end was seen).
struct FileSource {
  std::FILE* stream;
  int& lookahead;
  int peek() {
    if (lookahead == 0) {
      int c = stream ? getc_unlocked(stream) : EOF;
      // A NUL byte is held as 0x100 because 0 already means that nothing is pending; peek turns it
      // back into 0.
      lookahead = c == EOF ? -1 : (c == 0 ? 0x100 : c);
    }
    return lookahead == 0x100 ? 0 : lookahead;
  }
  void advance() {
    // The end mark stays, so peeking after the end gives -1 again without another read of the
    // stream.
    if (lookahead != -1) lookahead = 0;
  }
};

// Control characters, the space and bytes from 128 up separate names. The end mark -1 also passes
// this test, so callers must check c >= 0 first or a skipping loop would never stop.
bool tag_blank(int c) { return c <= 32 || c >= 128; }

template <class Source>
void skip_blanks(Source& s) {
  for (int c = s.peek(); c >= 0 && tag_blank(c); c = s.peek()) s.advance();
}

// Reads one tag from either source. Blanks before it are consumed, but on kNoTag the character
// that is not "<" stays unread. Names and values share one run of entries: <tabledata name="T"
// recordcount="2"> gives name, T, recordcount, 2, so the count is entry 3.
template <class Source>
XmlTagResult next_tag(Source& s, std::string& tag, XmlAttributes* attributes, std::string* content) {
  tag.clear();
  if (attributes)
    for (auto& a : *attributes) a.clear();
  if (content) content->clear();

  skip_blanks(s);
  if (s.peek() != '<') return XmlTagResult::kNoTag;
  s.advance();
  skip_blanks(s);
  int c;
  while ((c = s.peek()) >= 0 && c != '>' && !tag_blank(c)) {
    // The slash of an end tag counts too: "/" plus 16 letters fills the 17, so an element with a
    // 17-letter name opens but its end tag is malformed.
    if (tag.size() == kXmlTagNameMax) return XmlTagResult::kMalformed;  // the 18th character stays
    tag += char(c);
    s.advance();
  }
  bool slash_before_end = false;
  if (c >= 0 && c != '>') {
    // Attributes: name, value, name, value ... taken by position.
    size_t entry = 0;
    for (;;) {
      skip_blanks(s);
      c = s.peek();
      if (c < 0 || c == '>') break;
      // Only a slash with nothing but blanks between it and ">" closes the element, so any further
      // character takes the mark back.
      slash_before_end = false;
      if (c == '"') {
        // A value: quoted, ">" allowed inside.
        s.advance();
        std::string value;
        while ((c = s.peek()) >= 0 && c != '"') {
          // Characters past the limit are dropped but still consumed, so reading stays in step up
          // to the closing quote.
          if (value.size() < kXmlAttrMax) value += char(c);
          s.advance();
        }
        if (c < 0) return XmlTagResult::kMalformed;
        s.advance();
        // Entries past the array's end are counted and dropped; without an attributes array the
        // tag is parsed just the same.
        if (attributes && entry < attributes->size()) (*attributes)[entry] = value;
        ++entry;
        continue;
      }
      if (c == '/') {
        s.advance();
        slash_before_end = true;
        continue;
      }
      if (c == '=') {
        // "name = value": the "=" after blanks closes the entry already made.
        s.advance();
        continue;
      }
      std::string name;
      while ((c = s.peek()) >= 0 && c != '=' && c != '>' && !tag_blank(c) && c != '"') {
        if (name.size() < kXmlAttrMax) name += char(c);
        s.advance();
      }
      if (c == '=') s.advance();
      // An unquoted word takes a slash along, as in <a b/>: the slash is cut off here and the
      // entry becomes "b".
      if (name == "/" || (name.size() > 1 && name.back() == '/' && s.peek() == '>')) {
        slash_before_end = true;
        if (name == "/") continue;
        name.pop_back();
      }
      if (attributes && entry < attributes->size()) (*attributes)[entry] = name;
      ++entry;
    }
  }
  if (s.peek() != '>') return XmlTagResult::kMalformed;
  s.advance();
  // With no blank before it the slash was read as part of the name: <LABEL/> arrives as "LABEL/"
  // and leaves as "LABEL", self-closing.
  if (!tag.empty() && tag.back() == '/') {
    tag.pop_back();
    return XmlTagResult::kSelfClosing;
  }
  if (slash_before_end) return XmlTagResult::kSelfClosing;
  // End tags have no content, so the text after them is left for the next call, which accepts only
  // blanks before its "<".
  if (content && (tag.empty() || tag[0] != '/')) {
    while ((c = s.peek()) >= 0 && c != '<' && content->size() < kXmlContentMax) {
      // Line ends and tabs inside a value are dropped, not turned into spaces.
      if (c >= 32) *content += char(c);
      s.advance();
    }
    // Entities are decoded after the length limit was applied, so kXmlContentMax counts the
    // escaped characters.
    xml_unescape(*content);
  }
  return XmlTagResult::kTag;
}

// Lets read_records run unchanged over a text or an open file.
struct Reader {
  virtual ~Reader() = default;
  virtual XmlTagResult next(std::string& tag, XmlAttributes* attributes, std::string* content) = 0;
};
struct TextReader : Reader {
  TextSource s;
  TextReader(std::string_view text, size_t& pos) : s{text, pos} {}
  XmlTagResult next(std::string& tag, XmlAttributes* a, std::string* c) override { return next_tag(s, tag, a, c); }
};
struct FileReader : Reader {
  FileSource s;
  FileReader(std::FILE* f, int& la) : s{f, la} {}
  XmlTagResult next(std::string& tag, XmlAttributes* a, std::string* c) override { return next_tag(s, tag, a, c); }
};

long attr_number(const XmlAttributes& a, size_t entry) { return txt_to_long(a[entry]); }

// Reads the records of a tabledata element whose start tag was read; true when it ended
// with the end tag.
bool read_records(Table* t, Reader& r, int count) {
  // Needs t->buffer allocated and t->records sized for count records. Fewer records than count are
  // accepted, and the remaining slots keep the zeros of alloc_records; one record too many leaves
  // a "record" tag where "/tabledata" must stand and gives false.
  std::string tag, content, end;
  XmlTagResult rc = r.next(tag, nullptr, nullptr);
  char* slot = t->records.data();
  const size_t len = size_t(t->record_length);
  for (int n = 0; n < count && rc == XmlTagResult::kTag && xml_tagis(tag, "record"); ++n) {
    // The buffer is shared by all records, so it is cleared first: a field missing from this
    // record must not keep the previous record's value.
    tb_clear(t);
    for (;;) {
      rc = r.next(tag, nullptr, &content);
      if (xml_failed(rc)) return false;
      if (xml_tagis(tag, "/record")) break;
      // An unknown field gives a negative index; its value is skipped, but its end tag is still
      // read below to stay in step.
      int index = tb_fieldindex(t, tag);
      if (rc == XmlTagResult::kSelfClosing) {
        if (index >= 0) tb_set(t, index, "");
        continue;
      }
      if (index >= 0) tb_set(t, index, content);
      if (xml_failed(r.next(end, nullptr, nullptr))) return false;
    }
    // Slots count from 0 here: with a record length of 40 the third record goes to offset 80.
    if (len) std::memcpy(slot + size_t(n) * len, t->buffer.data(), len);
    rc = r.next(tag, nullptr, nullptr);
  }
  return rc == XmlTagResult::kTag && xml_tagis(tag, "/tabledata");
}

bool alloc_records(Table* t, int capacity) {
  // Dividing the limit instead of multiplying the sizes avoids overflow, and the capacity test
  // before it avoids a division by zero.
  if (capacity > 0 && size_t(t->record_length) > kTbMaxRecordBytes / size_t(capacity)) return false;
  try {
    t->records.assign(size_t(capacity) * size_t(t->record_length) + 2, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The limit counts only what this call adds. At 4993 bytes one more character is taken, even
// "&acute;" with its 7 bytes, giving 5000; at 4994 it stops. An entity is therefore never cut, and
// the result fits the reader's kXmlContentMax.
void escape_append(std::string& out, std::string_view value) {
  const size_t start = out.size();
  for (char c : value) {
    if (out.size() - start > kXmlEscapedMax - 7) break;
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // The byte 180 is the acute accent in ISO-8859-1, the encoding that tb_savexml declares.
      // Entities written here must also stand in the table of xml_unescape.
      case char(180):
        out += "&acute;";
        break;
      default:
        out += c;
    }
  }
}

// Gives LEN in the form handed to tb_definefield on reading: length 8 with 2 decimals is "8.2",
// with decimals -1 "8.", with none "8"; the negative flag puts "-" in front.
std::string len_text(const FieldDescriptor& f) {
  std::string s = has_flags(f.flags, FieldFlag::kFlagNegative) ? "-" : "";
  s += std::to_string(f.LEN);
  if (f.decimals == -1)
    s += ".";
  else if (f.decimals > 0)
    s += "." + std::to_string(f.decimals);
  return s;
}

// The storage letter comes first, then the letters of the flags that are set; plain text without
// flags gives an empty string, and tb_toxml then leaves SPEC1 out.
std::string spec1_text(const FieldDescriptor& f) {
  std::string s;
  switch (f.storage_kind) {
    case StorageKind::kText:
      break;
    case StorageKind::kPacked:
      s = "u";
      break;
    case StorageKind::kFlag:
      s = "b";
      break;
    case StorageKind::kInt16:
      s = "i";
      break;
    case StorageKind::kInt8:
      s = "y";
      break;
    case StorageKind::kInt32:
      s = "l";
      break;
    case StorageKind::kFloat:
      s = "f";
      break;
    case StorageKind::kDouble:
      s = "d";
      break;
    case StorageKind::kDecimal:
      s = "m";
      break;
  }
  for (auto [letter, bit] : kFieldFlagLetters)
    if (has_flags(f.flags, bit)) s += letter;
  return s;
}

// The tabledata element of a table (records through tb_getfrom, empty fields left out).
void write_tabledata(const Table* t, std::string& out, std::string_view line_end) {
  // The order of the attributes matters: the readers take the count from entry 3 by position,
  // whatever its name.
  out += "<tabledata name=\"";
  escape_append(out, t->name);
  out += "\" recordcount=\"" + std::to_string(t->used) + "\">";
  out += line_end;
  const int fields = tb_fieldcount(t);
  std::string value;
  for (int n = 1; n <= t->used; ++n) {
    // tb_record is called with numbers from 1 to used, unlike the slots from 0 in read_records.
    const char* rec = tb_record(t, n);
    out += "<record>";
    out += line_end;
    for (int i = 0; i < fields; ++i) {
      tb_getfrom(t, i, rec, value);
      // An omitted field comes back as tb_clear leaves it.
      if (value.empty()) continue;
      const std::string& name = t->descriptions.front()->fields[size_t(i)].NAME;
      out += '<';
      out += name;
      out += '>';
      escape_append(out, value);
      out += "</";
      out += name;
      out += '>';
      out += line_end;
    }
    out += "</record>";
    out += line_end;
  }
  out += "</tabledata>";
}
}  // namespace

// Only the start has to match: "Records" passes for "record", but "/record" does not, since its
// first character differs.
bool xml_tagis(std::string_view tag, std::string_view word) {
  if (tag.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (txt_lower_char(uint8_t(tag[i])) != txt_lower_char(uint8_t(word[i]))) return false;
  return true;
}

XmlTagResult xml_nexttag(std::string_view text, size_t& pos, std::string& tag, XmlAttributes* attributes,
                         std::string* content) {
  TextSource s{text, pos};
  return next_tag(s, tag, attributes, content);
}

// The caller must pass the same lookahead on each call for one stream, or the character already
// taken from it is lost. A null handle reads as an empty file and gives kNoTag.
XmlTagResult xml_nexttag(FileHandle* fh, int& lookahead, std::string& tag, XmlAttributes* attributes,
                         std::string* content) {
  FileSource s{fh ? fh->stream : nullptr, lookahead};
  return next_tag(s, tag, attributes, content);
}

std::string xml_escape(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 8);
  escape_append(out, value);
  return out;
}

// Works in place, as an entity is longer than its character and the write position never passes
// the read position. One pass decodes one level: "&amp;lt;" becomes "&lt;", not "<". An unknown
// entity stays as it is.
void xml_unescape(std::string& text) {
  if (text.find('&') == std::string::npos) return;
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&acute;", char(180)}};
  size_t out = 0;
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&') {
      std::string_view rest(text.data() + i, text.size() - i);
      for (auto [name, c] : kEntities)
        if (rest.substr(0, name.size()) == name) {
          text[out++] = c;
          i += name.size();
          matched = true;
          break;
        }
    }
    if (!matched) text[out++] = text[i++];
  }
  text.resize(out);
}

// Needs the description and record buffer of t in place. Text before the element is skipped, and
// pos moves past the end tag only on success, while t's counts and records are replaced before the
// records are read.
TbResult tb_readtabledata(Table* t, std::string_view text, size_t& pos) {
  if (!t) return TbResult::kNotTable;
  // The element is found by its start text with the blank before the attributes.
  size_t at = text.find("<tabledata ", pos);
  if (at == std::string_view::npos) return TbResult::kBadTableData;
  size_t p = at;
  TextReader r(text, p);
  std::string tag;
  XmlAttributes a;
  if (r.next(tag, &a, nullptr) != XmlTagResult::kTag || !xml_tagis(tag, "tabledata")) return TbResult::kBadTableData;
  long count = attr_number(a, 3);
  // Every record takes text; a count beyond what the text could hold is malformed.
  if (count < 0 || size_t(count) > text.size() - p) return TbResult::kBadTableData;
  if (!alloc_records(t, int(count))) return TbResult::kBadTableData;
  t->capacity = t->used = int(count);
  t->line_end_mode = 2;
  t->current = 0;
  if (!read_records(t, r, int(count))) return TbResult::kBadTableData;
  pos = p;
  return TbResult::kOk;
}

TableHandle tb_fromxml(std::string_view table_name, std::string_view text) {
  Table* t = tb_object(tb_create());
  if (!t) return {};
  t->kind = 'X';
  t->description_path = txt_copy(std::string(table_name) + ".t", kTbPathMax);
  t->name = txt_copy(table_name, kTbNameMax);
  // The table is registered from the start, so each failure must close it or it would stay open
  // without an owner.
  auto fail = [&]() -> TableHandle {
    tb_close(t->self);
    return {};
  };
  size_t pos = 0;
  TextReader r(text, pos);
  std::string tag, content, end;
  XmlAttributes a;
  if (r.next(tag, nullptr, nullptr) != XmlTagResult::kTag) return fail();
  // The declaration is optional here, whereas tb_loadxml insists on it. Its closing "?" is read as
  // one more attribute entry, so the result is still kTag.
  if (xml_tagis(tag, "?xml") && r.next(tag, nullptr, nullptr) != XmlTagResult::kTag) return fail();
  if (!xml_tagis(tag, "vtable")) return fail();
  if (r.next(tag, &a, nullptr) != XmlTagResult::kTag || !xml_tagis(tag, "tabledesc")) return fail();
  // The values of fieldcount and labelsize, found by position; both are held against the text's
  // size before tb_adddesc gets them.
  long field_count = attr_number(a, 3);
  long label_size = attr_number(a, 5);
  if (field_count < 0 || label_size < 0 || size_t(field_count) > text.size() || size_t(label_size) > text.size())
    return fail();
  RecordDescription* d = tb_adddesc(t, a[1], int(field_count), int(label_size));
  if (!d) return fail();

  XmlTagResult rc = r.next(tag, nullptr, nullptr);
  while (rc == XmlTagResult::kTag && field_count > 0 && xml_tagis(tag, "record")) {
    std::string NAME, TYPE, LEN, SPEC1, LABEL;
    long IDNO = 0;
    // The parts of a field may come in any order, and missing ones stay empty or 0. Their names
    // are matched with exact case, unlike the tags checked by xml_tagis.
    for (;;) {
      rc = r.next(tag, nullptr, &content);
      if (xml_failed(rc)) return fail();
      if (xml_tagis(tag, "/record")) break;
      const std::string value = rc == XmlTagResult::kSelfClosing ? std::string() : content;
      if (tag.starts_with("NAME"))
        NAME = value;
      else if (tag.starts_with("IDNO"))
        IDNO = txt_to_long(value);
      else if (tag.starts_with("TYPE"))
        TYPE = value;
      else if (tag.starts_with("LEN"))
        LEN = value;
      else if (tag.starts_with("SPEC1"))
        SPEC1 = value;
      else if (tag.starts_with("LABEL"))
        LABEL = value;
      if (rc == XmlTagResult::kTag && xml_failed(r.next(end, nullptr, nullptr))) return fail();
    }
    if (tb_definefield(d, NAME, int32_t(IDNO), TYPE, LEN, SPEC1, LABEL) != 0) return fail();
    rc = r.next(tag, nullptr, nullptr);
  }
  if (rc != XmlTagResult::kTag || !xml_tagis(tag, "/tabledesc")) return fail();
  // The record length must be final before the buffers are allocated and the records are read, as
  // both go by it.
  if (d->total_width > t->record_length) t->record_length = d->total_width;
  t->alias = txt_copy(path_base_name(table_name), kTbAliasMax);
  if (!tb_allocbuffers(t)) return fail();
  // The form of an empty table, capacity 0 plus the 2 extra bytes, for a vtable without tabledata.
  t->records.assign(2, 0);

  size_t before = pos;
  rc = r.next(tag, &a, nullptr);
  if (rc == XmlTagResult::kTag && xml_tagis(tag, "tabledata")) {
    // The tag was read only to see what follows. Setting pos back also rewinds r, which shares it,
    // so tb_readtabledata finds the start tag itself; afterwards r goes on behind "</tabledata>".
    pos = before;
    if (tb_readtabledata(t, text, pos) != TbResult::kOk) return fail();
  }
  if (!(rc == XmlTagResult::kTag && xml_tagis(tag, "/vtable"))) {
    if (r.next(tag, nullptr, nullptr) != XmlTagResult::kTag || !xml_tagis(tag, "/vtable")) return fail();
  }
  t->current = 0;
  return t->self;
}

// Returns 1 without the XML declaration, 2 without a tabledata element, and 4 when the file does
// not open, the count is out of range, memory is short or the records cannot be read.
int tb_loadxml(Table* t, int capacity, std::string_view data_path) {
  if (!t) return tb_code(TbResult::kNotTable);
  VfhFile fh(std::string(data_path) + ".xml", "rb");
  if (!fh) return 4;
  long long file_size = vfh_size(fh);
  int lookahead = 0;
  FileReader r(fh->stream, lookahead);
  std::string tag;
  XmlAttributes a;
  int result = 0;
  if (r.next(tag, nullptr, nullptr) != XmlTagResult::kTag || !xml_tagis(tag, "?xml"))
    result = 1;
  else if (r.next(tag, &a, nullptr) != XmlTagResult::kTag || !xml_tagis(tag, "tabledata"))
    result = 2;
  else {
    long count = attr_number(a, 3);
    if (count < 0 || count > file_size)
      result = 4;
    else {
      // The caller's capacity is a minimum: 100 for 25 records leaves 75 free slots, while 10 is
      // raised to 25.
      if (capacity < count) capacity = int(count);
      if (!alloc_records(t, capacity))
        result = 4;
      else {
        t->capacity = capacity;
        t->used = int(count);
        t->line_end_mode = 2;
        result = read_records(t, r, int(count)) ? 0 : 4;
      }
    }
  }
  return result;
}

int tb_savexml(Table* t, std::string_view data_path) {
  if (!t) return tb_code(TbResult::kNotTable);
  std::string resolved = path_resolve(std::string(data_path) + ".xml", LogicalDir::kDirDAT);
  // Only a save onto the file the records came from merges and settles the pending changes; a save
  // to another path leaves them pending.
  const bool own = !t->loaded_path.empty() && resolved == t->loaded_path;
  auto produce = [&](std::string& out) {
    // The merge can replace t's records and their number, so it must come before the size estimate
    // and the writing.
    if (own) tb_merge_changes(t, resolved);
    const std::string_view line_end = t->line_end_mode == 2 ? "\r\n" : "\n";
    // Only an estimate to save reallocations: 100 records of 50 bytes reserve 64 + 100 * 124 =
    // 12464 bytes.
    out.reserve(64 + size_t(t->used) * (size_t(t->record_length) * 2 + 24));
    out += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>";
    out += line_end;
    write_tabledata(t, out, line_end);
    return true;
  };
  // Kept apart from produce because tb_saved drops the pending changes, which are still needed
  // while the text is being made.
  auto saved = [&] {
    if (own) tb_saved(t, resolved);
  };
  if (save_file_with(std::string(data_path) + ".xml", produce, saved) != 0) {
    tb_error(TbResult::kSaveOpen);
    return 1;
  }
  return 0;
}

std::string tb_toxml(const Table* t) {
  if (!t || t->descriptions.empty()) return {};
  const RecordDescription& d = *t->descriptions.front();
  std::string out = "<vtable name=\"";
  escape_append(out, t->name);
  out += "\"><tabledesc name=\"";
  escape_append(out, d.name);
  out += "\" fieldcount=\"" + std::to_string(d.field_count) + "\" labelsize=\"" + std::to_string(d.label_size) + "\">";
  for (const FieldDescriptor& f : d.fields) {
    out += "<record><NAME>";
    escape_append(out, f.NAME);
    out += "</NAME><IDNO>" + std::to_string(f.IDNO) + "</IDNO><TYPE>";
    // A field without a type gets an empty TYPE element instead of a NUL byte.
    if (f.TYPE) escape_append(out, std::string_view(&f.TYPE, 1));
    out += "</TYPE><LEN>" + len_text(f) + "</LEN>";
    std::string spec1 = spec1_text(f);
    if (!spec1.empty()) out += "<SPEC1>" + spec1 + "</SPEC1>";
    out += "<LABEL>";
    escape_append(out, f.label);
    out += "</LABEL></record>";
  }
  out += "</tabledesc>";
  // Always CR LF, whatever t's own mode, which agrees with the mode 2 that tb_readtabledata sets
  // on reading.
  write_tabledata(t, out, "\r\n");
  out += "</vtable>";
  return out;
}

}  // namespace store
