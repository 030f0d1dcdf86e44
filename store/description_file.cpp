// The description file reader: keyword lines, COMMENT, RECORD, RELATION and INDEX blocks.
#include "store/description_file.h"

#include <string>
#include <vector>

#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "store/store_report.h"
#include "store/vfh.h"

using namespace core;

namespace store {

namespace {
// Turns the text of a description file into the fields, relations and index definitions of a
// Table. tb_readdesc reads the file in one go, split_lines cuts it up, and a loop hands each
// keyword line to its branch. The block readers share that loop's line index: for_rows moves it
// over the rows, so the loop goes on at the next keyword. RELATION and INDEX rows look their
// fields up by name as they are read, so RECORD has to come first. Bad rows are reported in a box
// and do not make tb_readdesc fail.
constexpr size_t kLineMax = 99;

// The cast keeps characters above 127 from counting as blanks where char is signed; zero and the
// control characters do count.
bool blank(char c) { return uint8_t(c) <= 32; }

// Lines of at most 99 characters (a longer one continues as the next line), with control
// characters at the end removed and blanks and tabs at the start skipped.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && end - pos < kLineMax && bytes[end] != '\n') ++end;
    std::string line = bytes.substr(pos, end - pos);
    // The line feed is stepped over only when the cut ended on it: 99 characters and a line feed
    // give one line with no empty one after it, while of 100 characters the last becomes a line of
    // its own.
    pos = (end < bytes.size() && bytes[end] == '\n') ? end + 1 : end;
    while (!line.empty() && uint8_t(line.back()) < 32) line.pop_back();
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    lines.push_back(line.substr(start));
  }
  return lines;
}

// Reads words off the front of a text as the row formats need them.
struct Words {
  // A view only, so the string behind it has to outlive the reader.
  std::string_view text;
  size_t pos = 0;
  void skip() {
    while (pos < text.size() && blank(text[pos])) ++pos;
  }
  std::string word() {
    skip();
    size_t start = pos;
    while (pos < text.size() && !blank(text[pos])) ++pos;
    return std::string(text.substr(start, pos - start));
  }
  // Takes one character, not a word: from "AB 10" it gives 'A', and the next word() gives "B".
  // Zero at the end of the text.
  char character() {
    skip();
    return pos < text.size() ? text[pos++] : 0;
  }
  long number() { return txt_to_long(word()); }
  // Keeps blanks at the front; callers skip() first or trim the result.
  std::string rest() {
    std::string_view r = pos < text.size() ? text.substr(pos) : std::string_view();
    pos = text.size();
    return std::string(r);
  }
};

std::string trim_label(std::string label) {
  size_t start = 0;
  while (start < label.size() && blank(label[start])) ++start;
  label.erase(0, start);
  auto trim_right = [&] {
    while (!label.empty() && label.back() == ' ') label.pop_back();
  };
  if (!label.empty() && (label[0] == '"' || label[0] == '\x1A')) {
    char quote = label[0];
    label.erase(0, 1);
    // Spaces after the closing quote would hide it from the next test, so they go first. The last
    // trim then takes those that stood inside: "Town " in quotes becomes Town.
    trim_right();
    if (!label.empty() && label.back() == quote) label.pop_back();
  }
  trim_right();
  return label;
}

bool keyword_line(const std::string& line) { return !line.empty() && line[0] == '>'; }

// Rows of a block: the lines after its keyword up to the next keyword line, without the
// comment lines and the lines that begin with a control character.
template <class Fn>
void for_rows(const std::vector<std::string>& lines, size_t& i, Fn&& row) {
  bool stopped = false;
  // i stops on the last row, not on the next keyword line, because the loop in tb_readdesc adds
  // one itself. Rows after a refused one are still stepped over, but no longer handed to row.
  while (i + 1 < lines.size() && !keyword_line(lines[i + 1])) {
    const std::string& line = lines[++i];
    if (stopped || line.empty() || line[0] == '#' || uint8_t(line[0]) < 32) continue;
    if (!row(line)) stopped = true;
  }
}

void record_block(Table* t, std::string_view argument, const std::vector<std::string>& lines, size_t& i) {
  Words a{argument};
  std::string name = a.word();
  a.word();
  long capacity = a.number();
  a.word();
  long label_size = a.number();
  RecordDescription* d = tb_adddesc(t, name, int(capacity), int(label_size));
  for_rows(lines, i, [&](const std::string& line) {
    if (!d) return true;
    Words w{line};
    std::string NAME = w.word();
    long IDNO = w.number();
    char TYPE = w.character();
    std::string LEN = w.word();
    std::string SPEC1 = w.word();
    w.word();
    std::string LABEL = trim_label(w.rest());
    if (tb_definefield(d, NAME, int32_t(IDNO), std::string_view(&TYPE, TYPE ? 1 : 0), LEN, SPEC1, LABEL) != 0) {
      store_report_description_error(99);
      return false;
    }
    return true;
  });
  if (d && d->total_width > t->record_length) t->record_length = d->total_width;
}

void relation_block(Table* t, std::string_view argument, const std::vector<std::string>& lines, size_t& i) {
  Words a{argument};
  a.word();
  long capacity = a.number();
  bool made = capacity >= 0 && capacity < 1000000;
  if (!made)
    tb_error(TbResult::kNoRelationMemory);
  else {
    t->relations.clear();
    t->relations.reserve(size_t(capacity));
    t->relation_capacity = int(capacity);
  }
  for_rows(lines, i, [&](const std::string& line) {
    if (!made || int(t->relations.size()) >= t->relation_capacity) return true;
    Words w{line};
    std::string field = w.word();
    Relation r;
    r.field_index = tb_fieldindex(t, field);
    r.text = txt_trim_right(txt_trim_left(w.rest()));
    t->relations.push_back(std::move(r));
    return true;
  });
}

void index_block(Table* t, std::string_view argument, const std::vector<std::string>& lines, size_t& i) {
  bool refused = int(t->indexes.size()) >= kTbMaxIndexes;
  if (refused) log_message("Index " + std::string(argument) + " refused: at most 12 index definitions");
  IndexDefinition def;
  def.name = std::string(argument);
  for_rows(lines, i, [&](const std::string& line) {
    if (refused) return true;
    Words w{line};
    std::string field = w.word();
    char order = w.character();
    long length = w.number();
    long start = w.number();
    std::string flag = w.word();
    int index = tb_fieldindex(t, field);
    const FieldDescriptor* f = tb_field(t, index);
    if (!f) {
      store_report_description_error(88);
      return true;
    }
    if (int(def.parts.size()) >= kTbMaxKeyParts) return true;
    IndexKeyPart part;
    part.field = field;
    part.order = order;
    part.length = length <= 0 ? f->width : int(length);
    if (start < 0 || start > f->width) start = 0;
    part.start = f->offset + int(start);
    part.flag = !flag.empty() && (flag[0] == 'Y' || flag[0] == 'y');
    def.parts.push_back(std::move(part));
    return true;
  });
  if (!refused) t->indexes.push_back(std::move(def));
}
}  // namespace

bool tb_readdesc(Table* t, std::string_view description_path, std::string_view alias) {
  if (!t) return false;
  VfhFile fh(description_path, "rb");
  if (!fh) return false;
  std::string bytes;
  long long size = vfh_size(fh);
  if (size > 0) {
    bytes.resize(size_t(size));
    if (vfh_read(fh, size_t(size), bytes.data()))
      bytes.resize(size_t(vfh_lastcount(fh)));
    else
      bytes.clear();
  }
  fh.close();

  t->description_path = txt_copy(description_path, kTbPathMax);
  t->name = txt_copy(path_base_name(description_path), kTbNameMax);
  t->kind = 'T';
  if (!alias.empty() && t->alias.empty()) t->alias = txt_copy(alias, kTbAliasMax);

  std::vector<std::string> lines = split_lines(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!keyword_line(line)) continue;
    size_t end = 1;
    while (end < line.size() && !blank(line[end])) ++end;
    std::string keyword = line.substr(1, end - 1);
    Words w{line, end};
    w.skip();
    std::string argument = w.rest();

    if (keyword == "NEW" || keyword == "TABLE" || keyword == "END") continue;
    if (keyword == "TYPE") {
      if (!argument.empty()) t->kind = argument[0];
    } else if (keyword == "ID") {
      t->id = int(txt_to_long(argument));
    } else if (keyword == "NAME") {
      t->name = txt_copy(argument, kTbNameMax);
      t->description_path = txt_copy(description_path, kTbPathMax);
    } else if (keyword == "ALIAS") {
      if (t->alias.empty()) t->alias = txt_copy(argument, kTbAliasMax);
    } else if (keyword == "VERSION") {
      t->version = txt_copy(argument, kTbVersionMax);
    } else if (keyword == "DATE") {
      t->date = txt_copy(argument, kTbDateMax);
    } else if (keyword == "BY") {
      t->author = txt_copy(argument, kTbAuthorMax);
    } else if (keyword == "COMMENT") {
      while (i + 1 < lines.size() && !keyword_line(lines[i + 1])) ++i;
    } else if (keyword == "RECORD") {
      record_block(t, argument, lines, i);
    } else if (keyword == "RELATION") {
      relation_block(t, argument, lines, i);
    } else if (keyword == "INDEX") {
      index_block(t, argument, lines, i);
    } else {
      store_report_unknown_keyword(argument);
    }
  }
  if (t->alias.empty()) t->alias = txt_copy(path_base_name(description_path), kTbAliasMax);
  return true;
}

}  // namespace store
