// The job reader's window on the file: the tag parser, the attribute lookup and the readers
// of element content.
#include <new>

#include "app/context.h"
#include "app/job_state.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "job/job_reader_internal.h"
#include "store/codecs.h"
#include "store/table_xml.h"
#include "store/vfh.h"

using namespace core;
using namespace store;

namespace job {

namespace {

// The most bytes a work buffer may grow to (0: no limit); tests set it for one run.
struct BufferLimit : ContextState {
  size_t bytes = 0;
};

// The cast matters where char is signed: bytes of 128 and above would be negative there and count
// as blanks.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

void decode_entities(std::string& text) {
  if (text.find('&') == std::string::npos) return;
  // Decodes in place, then cuts the text to the length returned.
  size_t n = entity_decode(text.size(), text.data(), text.data());
  text.resize(n);
}

void too_much_data(JobDocument& doc) {
  log_message("TOO MUCH DATA");
  jr_end(doc, JobResult::kJobTooMuchData);
}

// Gathers file text into out up to and including the first closing text; a closing text
// that straddles two reads is found whole. The text after it stays in the scan buffer. A
// buffer that cannot grow ends the reading.
bool gather_until(JobDocument& doc, std::string& out, size_t& capacity, std::string_view closing) {
  // Text already in out, such as the rebuilt vtable tag, is not searched.
  size_t search_from = out.size();
  for (;;) {
    if (!jr_reserve(out, capacity, out.size() + doc.ScanBuffer.size(), kWorkBufferStep)) {
      too_much_data(doc);
      return false;
    }
    out += doc.ScanBuffer;
    doc.ScanBuffer.clear();
    size_t p = out.find(closing, search_from);
    if (p != std::string::npos) {
      size_t end = p + closing.size();
      // The tail must be saved before out is cut.
      doc.ScanBuffer.assign(out, end, std::string::npos);
      out.resize(end);
      return true;
    }
    // Steps back by one less than the closing text: with the 9 characters of the vtable closing
    // tag and 100 gathered, the search resumes at 92, so a tag begun in the last 8 is found.
    search_from = out.size() >= closing.size() ? out.size() - closing.size() + 1 : 0;
    // The file ended without the closing text. ended stays unset, so the caller decides what that
    // means, and out keeps the partial text.
    if (jr_read_chunk(doc, kScanChunk) == 0 && jr_file_at_end(doc)) return false;
  }
}

// The whole of a small local file, when it is smaller than limit bytes.
bool read_small_file(std::string_view path, size_t limit, std::string& out) {
  out.clear();
  VfhFile fh(path_resolve(path), "rb");
  if (!fh) return false;
  long long size = vfh_size(fh);
  bool ok = size >= 0 && size_t(size) < limit;
  if (ok) {
    out.resize(size_t(size));
    size_t got = 0;
    while (got < out.size()) {
      if (!vfh_read(fh, out.size() - got, out.data() + got)) break;
      long n = vfh_lastcount(fh);
      if (n <= 0) break;
      got += size_t(n);
    }
    out.resize(got);
  }
  return ok;
}

}  // namespace

void jr_set_buffer_limit(size_t bytes) { app().state<BufferLimit>().bytes = bytes; }

bool jr_reserve(std::string& buf, size_t& capacity, size_t needed, size_t step) {
  if (needed <= capacity && buf.capacity() >= needed) return true;
  size_t want = capacity;
  while (want < needed) want += step;
  const size_t limit = app().state<BufferLimit>().bytes;
  if (limit && want > limit) return false;
  try {
    buf.reserve(want);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  capacity = want;
  return true;
}

int jr_parse_tag(std::string_view text, std::string& tag_name, AttributeTable& attributes, std::string* rest) {
  size_t open = text.find('<');
  if (open == std::string_view::npos) return 2;
  // The first ">" ends the tag even inside quotes, so a value has to carry that character as an
  // entity.
  size_t close = text.find('>', open + 1);
  if (close == std::string_view::npos) return 2;
  std::string tag = txt_trim_right(text.substr(open + 1, close - open - 1));
  // A self-closing tag counts as a start tag; its closing slash is ignored.
  if (!tag.empty() && tag.back() == '/') tag = txt_trim_right(std::string_view(tag).substr(0, tag.size() - 1));

  size_t name_end = 0;
  while (name_end < tag.size() && !is_blank(tag[name_end])) ++name_end;
  tag_name = txt_copy(std::string_view(tag).substr(0, name_end), kTagNameMax);

  attributes = AttributeTable{};
  size_t pos = name_end;
  while (pos < tag.size()) {
    size_t eq = tag.find('=', pos);
    if (eq == std::string::npos) break;
    ++attributes.count;
    // Attributes past the ninth get no slot, but their values are still stepped over so that the
    // count stays right.
    AttributeSlot* slot = attributes.count <= kAttributeSlots ? &attributes.slots[attributes.count - 1] : nullptr;
    if (slot) slot->name = txt_copy(trim(std::string_view(tag).substr(pos, eq - pos)), kAttrTextMax);
    pos = eq + 1;
    while (pos < tag.size() && (tag[pos] == ' ' || tag[pos] == '\t')) ++pos;
    // A value without quotes stops the parsing: its slot keeps the name with an empty value, and
    // the attributes after it are not read.
    if (pos >= tag.size() || (tag[pos] != '"' && tag[pos] != '\'')) break;
    char quote = tag[pos];
    size_t end = tag.find(quote, pos + 1);
    // Without a closing quote the value runs to the end of the tag.
    if (end == std::string::npos) end = tag.size();
    if (slot) {
      std::string value = trim(std::string_view(tag).substr(pos + 1, end - pos - 1));
      // Decoded after trimming, so blanks written as entities survive, and before the cut, so the
      // limit counts decoded characters.
      decode_entities(value);
      slot->value = txt_copy(value, kAttrTextMax);
    }
    pos = end + 1;
  }
  if (rest) *rest = std::string(text.substr(close + 1));
  return 0;
}

std::string jr_attribute(const AttributeTable& attributes, std::string_view name, std::string_view fallback) {
  // count can exceed the slots, so it is limited before indexing. Of duplicates the first wins.
  int kept = attributes.count < kAttributeSlots ? attributes.count : kAttributeSlots;
  for (int i = 0; i < kept; ++i)
    if (attributes.slots[i].name == name) return attributes.slots[i].value;
  return std::string(fallback);
}

std::string jr_parameter(const AttributeTable& attributes, ParameterAttribute attribute, std::string_view fallback) {
  return txt_copy(jr_attribute(attributes, attribute.name, fallback), attribute.bound);
}

long jr_attribute_int(const AttributeTable& attributes, std::string_view name) {
  return txt_to_long(jr_attribute(attributes, name));
}

bool jr_read_text_content(JobDocument& doc) {
  JobRun& run = job_run();
  doc.ContentBuffer.clear();
  for (;;) {
    // The "<" stays in the window, where the main loop finds the next tag.
    size_t lt = doc.ScanBuffer.find('<');
    size_t take = lt == std::string::npos ? doc.ScanBuffer.size() : lt;
    if (!jr_reserve(doc.ContentBuffer, run.content_capacity, doc.ContentBuffer.size() + take + 1, kWorkBufferStep)) {
      too_much_data(doc);
      return false;
    }
    doc.ContentBuffer.append(doc.ScanBuffer, 0, take);
    doc.ScanBuffer.erase(0, take);
    if (lt != std::string::npos) break;
    // A file that ends here still gives its text as content; the result stays true.
    if (jr_read_chunk(doc, kScanChunk) == 0 && jr_file_at_end(doc)) break;
  }
  // Decoded once the text is whole, so an entity split between two reads is not missed, and an
  // encoded "<" does not end the content.
  decode_entities(doc.ContentBuffer);
  return true;
}

bool jr_read_counted_content(JobDocument& doc, long length) {
  JobRun& run = job_run();
  size_t want = length > 0 ? size_t(length) : 0;
  doc.ContentBuffer.clear();
  // A length beyond what the file still holds can never be filled: refuse it before
  // asking for the memory.
  size_t from_scan = want < doc.ScanBuffer.size() ? want : doc.ScanBuffer.size();
  long long size = vfh_size(doc.file);
  long position = doc.file && doc.file->stream ? std::ftell(doc.file->stream) : -1;
  // With a length of 1000, 200 bytes in the window and 700 left in the file, 800 are wanted and
  // the payload is refused.
  if (size >= 0 && position >= 0 && want - from_scan > size_t(size - position)) {
    too_much_data(doc);
    return false;
  }
  // Raised first, so that jr_reserve does not round a large payload up to whole steps.
  if (want + 1 > run.content_capacity) run.content_capacity = want + 1;  // the exact length
  if (!jr_reserve(doc.ContentBuffer, run.content_capacity, want + 1, kWorkBufferStep)) {
    too_much_data(doc);
    return false;
  }
  doc.ContentBuffer.assign(doc.ScanBuffer, 0, from_scan);
  // What follows a payload shorter than the buffered text stays readable.
  doc.ScanBuffer.erase(0, from_scan);
  size_t have = doc.ContentBuffer.size();
  if (have < want) {
    doc.ContentBuffer.resize(want);
    // Reads straight into the buffer; this happens once the window is used up, so the order of
    // bytes is kept.
    while (have < want) {
      if (!vfh_read(doc.file, want - have, doc.ContentBuffer.data() + have)) break;
      long n = vfh_lastcount(doc.file);
      if (n <= 0) break;
      have += size_t(n);
    }
    doc.ContentBuffer.resize(have);
  }
  if (have < want) {
    too_much_data(doc);
    return false;
  }
  return true;
}

bool jr_read_table_content(JobDocument& doc) {
  JobRun& run = job_run();
  std::string& t = doc.TableTextBuffer;
  t.clear();
  // The opening tag has left the window, so it is rebuilt from the parsed slots. Their values were
  // decoded and must be escaped again.
  t += "<" + doc.tag_name;
  int kept = doc.attributes.count < kAttributeSlots ? doc.attributes.count : kAttributeSlots;
  for (int i = 0; i < kept; ++i)
    t += " " + doc.attributes.slots[i].name + "=\"" + xml_escape(doc.attributes.slots[i].value) + "\"";
  t += ">";
  return gather_until(doc, t, run.table_text_capacity, "</vtable>");
}

bool jr_read_form_content(JobDocument& doc) {
  JobRun& run = job_run();
  doc.CodeBuffer.clear();
  // On failure part of a form may stay in CodeBuffer; dispatch clears it.
  return gather_until(doc, doc.CodeBuffer, run.code_capacity, "</vformat>");
}

bool jr_read_local_template(JobDocument& doc, std::string_view path) {
  JobRun& run = job_run();
  doc.ContentBuffer.clear();
  VfhFile fh(path_resolve(path), "rb");
  if (!fh) return false;
  // The header tag is the text up to the first ">" within its first 255 characters; it names
  // the output whatever the size of the rest.
  std::string header;
  char c = 0;
  while (header.size() < 255 && c != '>' && vfh_read(fh, 1, &c) && vfh_lastcount(fh) == 1) header.push_back(c);
  long long size = vfh_size(fh);
  size_t rest = size > (long long)header.size() ? size_t(size) - header.size() : 0;
  if (rest < run.content_capacity) {
    doc.ContentBuffer.resize(rest);
    size_t got = 0;
    while (got < rest) {
      if (!vfh_read(fh, rest - got, doc.ContentBuffer.data() + got)) break;
      long n = vfh_lastcount(fh);
      if (n <= 0) break;
      got += size_t(n);
    }
    doc.ContentBuffer.resize(got);
  }
  fh.close();
  jr_parse_tag(header, doc.tag_name, doc.attributes, nullptr);
  size_t end = doc.ContentBuffer.find("</vformcode>");
  if (end != std::string::npos) doc.ContentBuffer.resize(end);
  decode_entities(doc.ContentBuffer);
  return true;
}

void jr_read_local_form(JobDocument& doc, std::string_view path) {
  std::string whole;
  doc.CodeBuffer.clear();
  // A form that is unreadable or not below the code capacity leaves CodeBuffer empty.
  if (read_small_file(path, job_run().code_capacity, whole)) doc.CodeBuffer = whole;
}

}  // namespace job
