// The template run: main loop, command reading and dispatch, table contexts, record
// sections, conditions, language texts, assignments and field references.
#include "engine/template.h"

#include <cstring>
#include <utility>
#include <vector>

#include "app/context.h"
#include "app/text.h"
#include "engine/compare.h"
#include "engine/template_format.h"
#include "store/table.h"

using namespace core;
using namespace store;

namespace engine {

namespace {

// A command not closed within 999 characters ends there, and what follows is handled as ordinary
// template text. A language block is one command, so all its entries must fit in this length.
constexpr size_t kCommandMax = 999;
constexpr size_t kAttrSearchMax = 255;
constexpr size_t kAttrValueMax = 99;
constexpr size_t kPathPartMax = 20;
constexpr size_t kPlainPathMax = 100;
constexpr size_t kValueMax = 1000;
constexpr size_t kCodesMax = 30;
constexpr size_t kLangKeyRead = 100, kLangTextRead = 1000, kLangTextMax = 255, kLangKeyMax = 49;
// Stands for the end of the text. A real byte 255 in a template therefore also ends the run at
// that point.
constexpr unsigned char kEnd = 255;

struct TableContext {
  bool active = true;
  std::string name, path, action, cmd, table;
  long dim = 0, flags = 0, count = 0;
  long index = 0;
  TableHandle found = nullptr;
  int end = 0;
  size_t loop_start = 0;
  int jumped_at = 0;  // record number at the last jump back to the loop start
};

// result says whether the present branch is output. taken says whether a branch has already been
// chosen, which shuts the ELSEIF and ELSE branches after it.
struct ConditionContext {
  bool result = false;
  bool taken = false;
};

// A condition's attributes, as IF, ANDIF and ELSEIF read them.
struct Condition {
  std::string name, mode, op, value;
};

// Folds ASCII letters only; bytes above 127 compare as they are.
inline unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool prefix_ci(std::string_view text, std::string_view form) {
  if (text.size() < form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i)
    if (lower((unsigned char)text[i]) != lower((unsigned char)form[i])) return false;
  return true;
}

bool exact_ci(std::string_view text, std::string_view form) {
  return text.size() == form.size() && prefix_ci(text, form);
}

// Characters that end a run of plain text.
struct SpecialChars {
  bool is[256] = {};
  constexpr SpecialChars() { is[size_t('[')] = is[size_t('$')] = is[kEnd] = true; }
};
constexpr SpecialChars kSpecial;

// The point is part of a path, so text that starts with a letter, digit or point cannot follow a
// plain reference directly; the bracketed form has a clear end.
inline bool path_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_' || c == '.';
}

// Every "<br>" becomes carriage return and line feed.
void replace_breaks(std::string_view in, std::string& out) {
  // out is cleared before in is read, so in must not be a view of out.
  out.clear();
  size_t i = 0;
  while (i < in.size()) {
    size_t j = in.find("<br>", i);
    if (j == std::string_view::npos) {
      out.append(in.substr(i));
      break;
    }
    out.append(in.substr(i, j - i));
    out.append("\r\n");
    i = j + 4;
  }
}

// The value of an attribute: name followed by "=" anywhere in the command (cut before its
// last "]" and to 255 characters); blanks trimmed; quoted or up to a space or tab.
std::string attribute(std::string_view command, std::string_view name, size_t bound) {
  // Cutting at the last "]" and not the first keeps a value that itself holds brackets whole, as
  // in path="[$a]".
  size_t close = command.rfind(']');
  if (close != std::string_view::npos) command = command.substr(0, close);
  command = command.substr(0, kAttrSearchMax);
  std::string key(name);
  key.push_back('=');
  size_t at = command.find(key);
  if (at == std::string_view::npos) return {};
  // The 99 characters are counted before the quotes are looked at. A longer quoted value has lost
  // its closing quote by then and is taken up to the cut.
  std::string_view v = command.substr(at + key.size(), kAttrValueMax);
  while (!v.empty() && (unsigned char)v.front() <= 32) v.remove_prefix(1);
  while (!v.empty() && (unsigned char)v.back() <= 32) v.remove_suffix(1);
  // Blanks inside the quotes stay, since trimming was done outside them: name="a b" gives "a b",
  // while name=a b gives "a".
  if (!v.empty() && v.front() == '"') {
    v.remove_prefix(1);
    size_t q = v.find('"');
    if (q != std::string_view::npos) v = v.substr(0, q);
  } else {
    size_t stop = v.find_first_of(" \t");
    if (stop != std::string_view::npos) v = v.substr(0, stop);
  }
  return txt_copy(v, bound);
}

class Run {
 public:
  void merge(std::string_view table_name, std::string_view language, std::string_view template_text,
             std::string& output, size_t capacity);

 private:
  // Output, cut at the capacity.
  void emit(std::string_view s) {
    // Once the capacity is reached nothing more is added, but the template still runs to its end,
    // so assignments and record moves still take place.
    if (out_->size() >= cap_) return;
    out_->append(s.substr(0, cap_ - out_->size()));
  }
  // Text on a line ends its line-start state, so a later command on that line keeps the line break
  // behind it.
  void emit_text(std::string_view s) {
    emit(s);
    line_start_ = false;
  }
  // Gives kEnd beyond the text, so looking one or two characters ahead needs no bounds test.
  int peek(size_t i) const { return i < text_.size() ? (unsigned char)text_[i] : kEnd; }

  size_t read_command(size_t start);
  size_t line_break_after(size_t end) const;
  void skipped_command(std::string_view cmd, size_t swallow);
  void record_skipped_command(std::string_view cmd);
  bool dispatch(std::string_view cmd);

  TableHandle lookup_table(std::string_view name);
  bool resolve(std::string_view path, TableHandle& table, std::string_view& name, bool& known_table);
  void reference_value(std::string_view path, std::string& out);
  void bracketed_value(std::string_view cmd, std::string& out);
  void coded_value(std::string_view body, std::string& out);
  void replace_references(std::string_view in, std::string& out);
  void plain_reference();

  void open_table(std::string_view cmd);
  void close_table();
  void record_start(std::string_view cmd);
  void record_end();
  Condition read_condition(std::string_view cmd);
  bool evaluate(const Condition& c);
  void cmd_if(std::string_view cmd);
  void cmd_andif(std::string_view cmd);
  void cmd_elseif(std::string_view cmd);
  void cmd_else();
  void cmd_endif();
  void cmd_set(std::string_view cmd);
  void language_block(std::string_view cmd);
  void language_text(std::string_view cmd);

  // Commands are passed around as views into this text, so it must not change while a merge runs.
  std::string text_;
  size_t pos_ = 0;
  std::string* out_ = nullptr;
  size_t cap_ = 0;
  std::string language_;

  std::vector<TableContext> tables_;
  int depth_ = 0;
  int current_ = 0;
  std::vector<ConditionContext> conditions_;
  int cond_depth_ = 0;
  bool skipping_ = false;
  int nested_skip_ = 0;
  bool record_skipping_ = false;
  int record_nesting_ = 0;
  std::vector<std::pair<std::string, std::string>> strings_;
  bool language_selected_ = false;
  bool line_start_ = false;
  std::vector<std::pair<std::string, TableHandle>> table_cache_;
  // Work buffers kept for their memory. reference_value overwrites scratch_ and coded_value
  // overwrites formatted_, so neither may be passed to these methods as the result.
  std::string scratch_, value_, formatted_;
};

// The merge of the context's run, with the buffers and table lookups it keeps.
struct MergeState : ContextState {
  Run run;
};

void Run::merge(std::string_view table_name, std::string_view language, std::string_view template_text,
                std::string& output, size_t capacity) {
  out_ = &output;
  cap_ = capacity;
  // The output is emptied before the language and the template are read, so those views must not
  // point into it.
  output.clear();
  language_.assign(language);
  replace_breaks(template_text.substr(0, kTplTemplateMax), text_);
  pos_ = 0;
  tables_.clear();
  depth_ = current_ = 0;
  conditions_.clear();
  cond_depth_ = 0;
  skipping_ = record_skipping_ = false;
  nested_skip_ = record_nesting_ = 0;
  strings_.clear();
  language_selected_ = false;
  line_start_ = false;
  table_cache_.clear();

  // Context 0 is the job's data table, opened as "[VTABLE name=...]" would; a plain name
  // needs none of the command's parsing.
  if (table_name.find_first_of(" \t\"[]=") == std::string_view::npos) {
    // Fills the same fields that open_table would set from a name alone. A new default in
    // open_table for an absent attribute has to be matched here.
    tables_.resize(1);
    TableContext& t = tables_[0];
    t = TableContext{};
    t.name = txt_copy(table_name, 10);
    t.table = t.name;
    t.found = lookup_table(t.name);
    depth_ = 1;
    current_ = 0;
  } else {
    std::string first = "[VTABLE name=";
    first.append(table_name);
    first.push_back(']');
    open_table(first);
  }

  while (pos_ < text_.size()) {
    size_t at = pos_;
    unsigned char c = (unsigned char)text_[pos_++];
    if (c == kEnd) break;
    // While skipping, text and plain references are dropped and only commands are read. A
    // passed-over record section is tested first, so the conditions inside it are neither
    // evaluated nor counted.
    if (record_skipping_ || skipping_) {
      if (c != '[') continue;
      size_t end = read_command(at);
      std::string_view cmd(text_.data() + at, end - at);
      size_t swallow = line_break_after(end);
      pos_ = end + swallow;
      if (record_skipping_)
        record_skipped_command(cmd);
      else
        skipped_command(cmd, swallow);
      continue;
    }
    if (c != '[' && c != '$') {
      // Plain text: copy the run up to the next character that matters.
      size_t stop = at + 1;
      while (stop < text_.size() && !kSpecial.is[(unsigned char)text_[stop]]) ++stop;
      emit_text(std::string_view(text_.data() + at, stop - at));
      pos_ = stop;
      continue;
    }
    int d = peek(pos_);
    // A bracket or dollar sign followed by a space is plain text, which is how a template writes
    // either character itself.
    if (d == ' ') {
      ++pos_;
      emit_text(c == '[' ? "[ " : "$ ");
      continue;
    }
    if (c == '$') {
      plain_reference();
      continue;
    }
    size_t end = read_command(at);
    std::string_view cmd(text_.data() + at, end - at);
    // A command that yields text keeps its line break and ends the line-start state. In "[$a][SET
    // ...]" the SET therefore leaves the break after it in the output.
    bool produces_text = prefix_ci(cmd, "['") || prefix_ci(cmd, "[$");
    size_t swallow = produces_text ? 0 : line_break_after(end);
    if (produces_text) line_start_ = false;
    // The position must be moved before the command runs: record_start stores it as the loop
    // start, and record_end replaces it to jump back.
    pos_ = end + swallow;
    // A command left as text keeps the line break behind it.
    if (!dispatch(cmd)) pos_ -= swallow;
  }
  // Open table contexts and conditions are dropped; nothing is output for them.
}

// Reads the command that starts with the "[" at start: up to the "]" that closes it, the end
// of the text, a byte 255 or 999 characters. Sets the line-start flag first.
size_t Run::read_command(size_t start) {
  // The flag is set here but not cleared, so in a row of commands at the start of a line the last
  // one still swallows the line break.
  if (start <= 1 || text_[start - 1] == '\n') line_start_ = true;
  // Brackets are counted, so a command with a reference inside, such as [VTABLE name=[$a]], is
  // read as one piece.
  int level = 0;
  size_t i = start;
  while (i < text_.size() && i - start < kCommandMax) {
    unsigned char ch = (unsigned char)text_[i];
    // The byte is not consumed; the main loop meets it next and ends the run.
    if (ch == kEnd) break;
    ++i;
    if (ch == '[')
      ++level;
    else if (ch == ']' && --level == 0)
      break;
  }
  return i;
}

// How many characters of line break a command ending at end swallows.
size_t Run::line_break_after(size_t end) const {
  // A line feed alone counts as one character and carriage return with line feed as two; a lone
  // carriage return is not swallowed.
  if (!line_start_) return 0;
  if (peek(end) == '\n') return 1;
  if (peek(end) == '\r' && peek(end + 1) == '\n') return 2;
  return 0;
}

// record_start sets the nesting to 1 for its own section. An inner section raises it to 2 and its
// end brings it back to 1; the next [/RECORD] reaches 0 and output goes on. That end is not
// dispatched, so the context is made active again here.
void Run::record_skipped_command(std::string_view cmd) {
  if (prefix_ci(cmd, "[RECORD ")) {
    ++record_nesting_;
  } else if (exact_ci(cmd, "[/RECORD]")) {
    if (--record_nesting_ <= 0) {
      record_nesting_ = 0;
      record_skipping_ = false;
      if (current_ >= 0 && current_ < depth_) tables_[current_].active = true;
    }
  }
}

// Only an ELSEIF, ELSE or ENDIF that belongs to the failed condition itself is dispatched; those
// of nested IFs just change or obey the count. Other commands, SET and RECORD among them, have no
// effect here.
void Run::skipped_command(std::string_view cmd, size_t swallow) {
  if (prefix_ci(cmd, "[IF ")) {
    ++nested_skip_;
  } else if (prefix_ci(cmd, "[ANDIF ")) {
    // passed over
  } else if (prefix_ci(cmd, "[ELSEIF ") || exact_ci(cmd, "[ELSE]")) {
    if (nested_skip_ == 0 && !dispatch(cmd)) pos_ -= swallow;
  } else if (exact_ci(cmd, "[/IF]") || exact_ci(cmd, "[ENDIF]")) {
    if (nested_skip_ > 0)
      --nested_skip_;
    else if (!dispatch(cmd))
      pos_ -= swallow;
  }
}

// Runs a command; false when it is not one (it has been output as text then).
bool Run::dispatch(std::string_view cmd) {
  // A comment ends at the "]" that matches its first bracket, and commands inside it are not run.
  if (prefix_ci(cmd, "[!--")) return true;
  if (prefix_ci(cmd, "[VLANG=")) {
    language_block(cmd);
    // This comes on top of the break the main loop swallows at a line start, so one empty line
    // after such a block disappears too.
    if (peek(pos_) == '\n')
      pos_ += 1;
    else if (peek(pos_) == '\r' && peek(pos_ + 1) == '\n')
      pos_ += 2;
    return true;
  }
  if (prefix_ci(cmd, "['")) {
    language_text(cmd);
    return true;
  }
  if (prefix_ci(cmd, "[$")) {
    bracketed_value(cmd, value_);
    emit_text(value_);
    return true;
  }
  if (prefix_ci(cmd, "[SET ")) {
    cmd_set(cmd);
    return true;
  }
  if (prefix_ci(cmd, "[VTABLE ")) {
    open_table(cmd);
    return true;
  }
  // The commands below index the innermost context, and the branch commands also index the
  // innermost condition. The tests on depth_ and cond_depth_ keep those indexes from going below
  // zero; without an open table or condition the command becomes text.
  if (depth_ >= 1) {
    if (prefix_ci(cmd, "[VSELECTRECORD ") || prefix_ci(cmd, "[VSELECT ")) {
      current_ = depth_ - 1;
      return true;
    }
    if (prefix_ci(cmd, "[RECORD ")) {
      record_start(cmd);
      return true;
    }
    if (prefix_ci(cmd, "[IF ")) {
      cmd_if(cmd);
      return true;
    }
    if (cond_depth_ > 0) {
      if (prefix_ci(cmd, "[ANDIF ")) {
        cmd_andif(cmd);
        return true;
      }
      if (prefix_ci(cmd, "[ELSEIF ")) {
        cmd_elseif(cmd);
        return true;
      }
      if (prefix_ci(cmd, "[ELSE")) {
        cmd_else();
        return true;
      }
      if (prefix_ci(cmd, "[ENDIF") || prefix_ci(cmd, "[/IF")) {
        cmd_endif();
        return true;
      }
    }
    if (prefix_ci(cmd, "[/RECORD")) {
      record_end();
      return true;
    }
    if (prefix_ci(cmd, "[/VTABLE") || prefix_ci(cmd, "[/VTCP") || prefix_ci(cmd, "[/VSQL")) {
      close_table();
      return true;
    }
  }
  emit_text(cmd);
  return false;
}

// The Table of a name: the one registered as name + ".t", else opened from that description
// file. Each name is looked up once per run.
TableHandle Run::lookup_table(std::string_view name) {
  // A name is a table name, not a path: one with a slash would reach outside the folders.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return nullptr;
  for (auto& [n, t] : table_cache_)
    if (n == name) return tb_valid(t) ? t : nullptr;
  std::string path(name);
  path += ".t";
  TableHandle t = tb_find(path);
  if (!t) t = tb_open(path);
  table_cache_.emplace_back(std::string(name), t);
  return t;
}

// Splits a reference path into its table and field or property name.
bool Run::resolve(std::string_view path, TableHandle& table, std::string_view& name, bool& known_table) {
  std::string_view parts[4];
  size_t count = 0, i = 0;
  while (true) {
    size_t dot = path.find('.', i);
    std::string_view part = path.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
    if (count == 4) return false;
    parts[count++] = part.substr(0, kPathPartMax);
    if (dot == std::string_view::npos) break;
    i = dot + 1;
  }
  table = nullptr;
  if (count == 1) {
    if (depth_ >= 1) table = tables_[depth_ - 1].found;
    name = parts[0];
  } else if (count == 2) {
    table = lookup_table(parts[0]);
    name = parts[1];
  } else if (count == 3 && parts[0] == "vtb") {
    table = lookup_table(parts[1]);
    name = parts[2];
  } else {
    return false;
  }
  known_table = tb_valid(table);
  return true;
}

void Run::reference_value(std::string_view path, std::string& out) {
  out.clear();
  TableHandle t = nullptr;
  std::string_view name;
  bool known = false;
  if (!resolve(path, t, name, known)) return;
  int field = known ? tb_fieldindex(t, name) : -1;
  if (field >= 0) {
    tb_get_public(t, field, scratch_);
    if (scratch_.find("<br>") != std::string::npos) {
      replace_breaks(scratch_, out);
    } else {
      out.swap(scratch_);
    }
    if (out.size() > kValueMax) out.resize(kValueMax);
    return;
  }
  long number;
  if (name == "currentindex")
    number = current_ < depth_ ? tables_[current_].index : 0;
  else if (name == "firstrecord")
    return;
  else if (name == "currentrecord")
    number = tb_current(t);
  else if (name == "usedrecords")
    number = tb_used(t);
  else if (name == "maxrecords")
    number = tb_capacity(t);
  else
    return;
  if (!known) number = 0;
  out = txt_number(number);
}

// "[$path:codes]": the reference's value with its format codes applied.
void Run::bracketed_value(std::string_view cmd, std::string& out) {
  std::string_view body = cmd.substr(2);
  // The closing bracket is missing when the command was cut by the length limit or the end of the
  // text.
  if (!body.empty() && body.back() == ']') body.remove_suffix(1);
  coded_value(body, out);
}

// "path:codes" (the inside of a bracketed reference).
void Run::coded_value(std::string_view body, std::string& out) {
  // The first colon divides the two: "price:N8.2" gives the path "price" and the codes "N8.2".
  // Codes are applied to an empty value as well, so a missing field can still produce formatted
  // text.
  size_t colon = body.find(':');
  std::string_view path = body.substr(0, colon);
  reference_value(path, out);
  if (colon != std::string_view::npos) {
    std::string_view codes = body.substr(colon + 1, kCodesMax);
    if (!codes.empty()) {
      tpl_format(out, codes, formatted_);
      out.swap(formatted_);
    }
  }
}

// Replaces every bracketed reference in a text by its value.
void Run::replace_references(std::string_view in, std::string& out) {
  // Values put in are not searched again, so a field that contains "[$" shows it as it is. Plain
  // "$" references are left alone here. in must not be a view of out.
  out.clear();
  std::string value;
  size_t i = 0;
  while (i < in.size()) {
    size_t at = in.find("[$", i);
    if (at == std::string_view::npos) {
      out.append(in.substr(i));
      break;
    }
    out.append(in.substr(i, at - i));
    int level = 0;
    size_t j = at;
    while (j < in.size()) {
      char ch = in[j++];
      if (ch == '[')
        ++level;
      else if (ch == ']' && --level == 0)
        break;
    }
    bracketed_value(in.substr(at, j - at), value);
    out.append(value);
    i = j;
  }
}

// "$" and a path outside a command.
void Run::plain_reference() {
  line_start_ = false;
  size_t start = pos_;
  int first = peek(pos_);
  if (first == kEnd) return;  // the end of the text or a byte 255 ends the run
  size_t i = pos_ + 1;
  while (i < text_.size() && i - start < kPlainPathMax && path_char((unsigned char)text_[i])) ++i;
  std::string_view path(text_.data() + start, i - start);
  pos_ = i;
  // A double quote directly after the path ends it and is not output: $name"s gives the value
  // followed by "s".
  if (peek(pos_) == '"') ++pos_;
  reference_value(path, value_);
  emit(value_);
}

void Run::open_table(std::string_view cmd) {
  // References inside the command are replaced first (after "[V").
  std::string expanded(cmd.substr(0, 2));
  std::string rest;
  // Done before the new context exists, so a reference without a table name is read from the
  // enclosing table.
  replace_references(cmd.substr(2), rest);
  expanded += rest;
  if (depth_ < 0) depth_ = 0;
  if (int(tables_.size()) <= depth_) tables_.resize(size_t(depth_) + 1);
  TableContext& t = tables_[size_t(depth_)];
  t = TableContext{};
  t.name = attribute(expanded, "name", 10);
  t.path = attribute(expanded, "path", 20);
  t.action = attribute(expanded, "action", 20);
  t.cmd = attribute(expanded, "cmd", 50);
  t.table = attribute(expanded, "table", 50);
  if (t.table.empty()) t.table = t.name;
  t.dim = txt_to_long(attribute(expanded, "dim", 19));
  t.flags = txt_to_long(attribute(expanded, "flags", 19));
  t.count = txt_to_long(attribute(expanded, "count", 19));
  t.found = lookup_table(t.name);
  // The context is opened even when the table was not found, so that its closing command still has
  // something to close.
  ++depth_;
  current_ = depth_ - 1;
}

void Run::close_table() {
  current_ = depth_ - 1;
  --depth_;
  tables_.resize(size_t(depth_));
  // With the last context closed current_ is 0 although no context exists, so users of current_
  // have to compare it with depth_ first.
  current_ = depth_ > 0 ? depth_ - 1 : 0;
}

void Run::record_start(std::string_view) {
  current_ = depth_ - 1;
  TableContext& t = tables_[size_t(current_)];
  if (lookup_table(t.table)) {
    TbResult rc;
    if (!tb_valid(t.found)) {
      rc = TbResult::kNotTable;
    } else if (prefix_ci(t.action, "read,")) {
      long n = txt_to_long(std::string_view(t.action).substr(5));
      if (n < 1 || n > tb_used(t.found))
        rc = TbResult::kNoRecord;
      else {
        tb_setcurrent(t.found, int(n));
        rc = tb_reload(t.found);
      }
    } else if (exact_ci(t.action, "last")) {
      rc = tb_last(t.found);
    } else {
      rc = tb_first(t.found);
    }
    t.end = tb_code(rc);
    t.active = rc == TbResult::kOk;
  } else {
    t.active = false;
  }
  if (!t.active) {
    t.count = 0;
    record_skipping_ = true;
    record_nesting_ = 1;
    return;
  }
  if (t.count > 1 || t.count == -1) {
    t.index = 1;
    t.loop_start = pos_;
    t.jumped_at = 0;
  }
}

void Run::record_end() {
  current_ = depth_ - 1;
  TableContext& t = tables_[size_t(current_)];
  // Only a section that a RECORD started as a loop repeats (its index is 1 or more); a
  // context that never had a RECORD has no loop start to go back to.
  if (t.active && t.index > 0 && (t.count > 1 || t.count == -1)) {
    t.end = tb_code(tb_next(t.found));
    t.active = t.end == 0;
    // A loop whose table does not move forward between passes (another section keeps
    // resetting the same table) would never end: it ends here instead.
    int now = tb_current(t.found);
    if ((t.index < t.count || t.count == -1) && t.active && now > t.jumped_at) {
      ++t.index;
      t.jumped_at = now;
      pos_ = t.loop_start;
    } else {
      t.index = 0;
    }
  }
  t.active = true;
}

Condition Run::read_condition(std::string_view cmd) {
  Condition c;
  c.name = attribute(cmd, "name", 30);
  c.mode = attribute(cmd, "mode", 50);
  c.op = attribute(cmd, "op", 20);
  c.value = attribute(cmd, "value", 50);
  return c;
}

// The left side is the loop index, the count, or the reference after the first "$" of the name,
// codes included. Any other name compares as an empty text. Callers set current_ to an open
// context first.
bool Run::evaluate(const Condition& c) {
  std::string left;
  const TableContext& t = tables_[size_t(current_)];
  if (c.name == "index") {
    left = txt_number(t.index);
  } else if (c.name == "count") {
    // The context's count attribute (records the section repeats for).
    left = txt_number(t.count);
  } else {
    size_t dollar = c.name.find('$');
    if (dollar != std::string::npos) coded_value(std::string_view(c.name).substr(dollar + 1), left);
  }
  return cmp_values(left, c.mode, c.op, c.value) != 0;
}

void Run::cmd_if(std::string_view cmd) {
  current_ = depth_ - 1;
  if (!tables_[size_t(current_)].active) return;
  Condition c = read_condition(cmd);
  ConditionContext cc;
  bool enclosing_taken = cond_depth_ == 0 || conditions_[size_t(cond_depth_ - 1)].taken;
  if (enclosing_taken) {
    cc.result = evaluate(c);
    cc.taken = cc.result;
  } else {
    // Marked as taken though nothing was output, so that the ELSEIF and ELSE of this condition
    // stay shut as well.
    cc.result = false;
    cc.taken = true;
  }
  if (int(conditions_.size()) <= cond_depth_) conditions_.resize(size_t(cond_depth_) + 1);
  conditions_[size_t(cond_depth_++)] = cc;
  skipping_ = !cc.result;
  nested_skip_ = 0;
}

// Reached only while the branch is being output, so the conditions before it held and this result
// alone decides. A failure also clears taken: after a true IF and a false ANDIF, a following ELSE
// is output.
void Run::cmd_andif(std::string_view cmd) {
  ConditionContext& cc = conditions_[size_t(cond_depth_ - 1)];
  current_ = depth_ - 1;
  cc.result = evaluate(read_condition(cmd));
  cc.taken = cc.result;
  skipping_ = !cc.result;
  nested_skip_ = 0;
}

void Run::cmd_elseif(std::string_view cmd) {
  ConditionContext& cc = conditions_[size_t(cond_depth_ - 1)];
  current_ = depth_ - 1;
  // Once a branch has been taken the condition is not evaluated at all.
  if (cc.taken) {
    cc.result = false;
  } else {
    cc.result = evaluate(read_condition(cmd));
    cc.taken = cc.result;
  }
  skipping_ = !cc.result;
  nested_skip_ = 0;
}

void Run::cmd_else() {
  ConditionContext& cc = conditions_[size_t(cond_depth_ - 1)];
  cc.result = !cc.taken;
  // The else branch counts as taken, so conditions nested in it are evaluated.
  if (cc.result) cc.taken = true;
  skipping_ = !cc.result;
  nested_skip_ = 0;
}

void Run::cmd_endif() {
  current_ = depth_ - 1;
  if (!tables_[size_t(current_)].active) return;
  --cond_depth_;
  // Output can go on without looking at the enclosing condition: an IF is dispatched only while
  // output runs, so the enclosing branch was being output.
  skipping_ = false;
  nested_skip_ = 0;
}

void Run::cmd_set(std::string_view cmd) {
  std::string name = attribute(cmd, "name", 50);
  std::string mode = attribute(cmd, "mode", 9);
  std::string op = attribute(cmd, "op", 19);
  std::string value = attribute(cmd, "value", 100);
  size_t dollar = name.find('$');
  if (dollar == std::string::npos) return;
  std::string_view path = std::string_view(name).substr(dollar + 1);
  path = path.substr(0, path.find(':'));
  TableHandle t = nullptr;
  std::string_view field_name;
  bool known = false;
  if (!resolve(path, t, field_name, known) || !known) return;
  int field = tb_fieldindex(t, field_name);
  if (field < 0) return;
  std::string result;
  if (exact_ci(mode, "num")) {
    // Wrapping arithmetic: an overflowing template gives a wrong number, not undefined behaviour.
    unsigned long a = (unsigned long)txt_to_long(txt_copy(tb_get_public(t, field), 31)),
                  b = (unsigned long)txt_to_long(value);
    long sb = long(b), sa = long(a);
    if (exact_ci(op, "assign"))
      result = txt_number(sb);
    else if (exact_ci(op, "add"))
      result = txt_number(long(a + b));
    else if (exact_ci(op, "sub"))
      result = txt_number(long(a - b));
    else if (exact_ci(op, "mul"))
      result = txt_number(long(a * b));
    else if (exact_ci(op, "div"))
      result = sb == 0 ? "0" : (sb == -1 ? txt_number(long(0 - a)) : txt_number(sa / sb));
  } else if (exact_ci(op, "assign")) {
    result = value;
  }
  tb_set(t, field, result);
}

void Run::language_block(std::string_view cmd) {
  // The first block in the run's language wins and later ones are ignored. "[VLANG=" has 7
  // characters, so the two letters of the language stand at 7 and 8.
  if (language_selected_ || language_.size() != 2 || cmd.size() < 9) return;
  if (lower((unsigned char)cmd[7]) != lower((unsigned char)language_[0]) ||
      lower((unsigned char)cmd[8]) != lower((unsigned char)language_[1]))
    return;
  language_selected_ = true;
  size_t p = 9;
  while (true) {
    // Entries have the form ['key','text']. Each search starts behind the mark found before it,
    // and the first incomplete entry ends the list. A text cannot contain "']", since that closes
    // it.
    size_t a = cmd.find("['", p);
    if (a == std::string_view::npos) break;
    size_t b = cmd.find("','", a + 2);
    if (b == std::string_view::npos) break;
    size_t c = cmd.find("']", b + 3);
    if (c == std::string_view::npos) break;
    std::string key = txt_copy(cmd.substr(a + 2, b - a - 2), kLangKeyRead);
    std::string text = txt_copy(txt_copy(cmd.substr(b + 3, c - b - 3), kLangTextRead), kLangTextMax);
    strings_.emplace_back(std::move(key), std::move(text));
    p = c + 2;
  }
}

void Run::language_text(std::string_view cmd) {
  // The last quote closes the text, so apostrophes within it do no harm: ['It's':k] gives the text
  // "It's" and the key "k".
  size_t last = cmd.rfind('\'');
  if (last == std::string_view::npos || last < 2) {
    emit_text(cmd);
    return;
  }
  std::string_view text = cmd.substr(2, last - 2).substr(0, kLangTextMax);
  std::string_view key;
  if (last + 1 < cmd.size() && cmd[last + 1] == ':') {
    key = cmd.substr(last + 2);
    if (!key.empty() && key.back() == ']') key.remove_suffix(1);
    key = key.substr(0, kLangKeyMax);
  }
  // Without a chosen language, a key or a matching entry, the text written in the command itself
  // is used. For a key stored twice the first entry counts.
  if (language_selected_ && !key.empty())
    for (const auto& [k, v] : strings_)
      if (k == key) {
        text = v;
        break;
      }
  std::string merged;
  // References are replaced after the text is chosen, so a translation can place its own
  // references.
  replace_references(text, merged);
  emit_text(merged);
}

}  // namespace

void tpl_merge(std::string_view table_name, std::string_view language, std::string_view template_text,
               std::string& output, size_t capacity) {
  // Merges are not re-entrant; the run state is kept in the context so its buffers are reused.
  app().state<MergeState>().run.merge(table_name, language, template_text, output, capacity);
}

}  // namespace engine
