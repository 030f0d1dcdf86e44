// bmtool table: dump, get, append, set, delete and from-xml on the configuration tables.
// Values are UTF-8 on the command line and in the output, Windows-1252 in the tables.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/logical_dirs.h"
#include "job/reply_journal.h"
#include "platform/text_utf8.h"
#include "store/table.h"
#include "store/table_xml.h"
#include "tools/bmtool/bmtool.h"

using namespace core;
using namespace store;
using namespace job;

namespace {
// Status 1 marks a command that was understood but failed; usage() returns 2 for a wrong command
// line.
int fail(const std::string& message) {
  std::fprintf(stderr, "bmtool: %s\n", message.c_str());
  return 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: bmtool table dump DESC\n"
               "       bmtool table get DESC N FIELD\n"
               "       bmtool table append DESC FIELD=VALUE...\n"
               "       bmtool table set DESC N FIELD=VALUE...\n"
               "       bmtool table delete DESC N\n"
               "       bmtool table from-xml FILE\n");
  return 2;
}

// Builds the whole text before writing it: a heading line of field names, then one line per
// record, with tabs between fields. A table without records gives the heading alone.
void dump(TableHandle t) {
  std::string out;
  const int fields = tb_fieldcount(t);
  for (int i = 0; i < fields; ++i) {
    if (i) out += '\t';
    out += platform::cp1252_to_utf8(tb_field(t, i)->NAME);
  }
  out += '\n';
  std::string value;
  for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t)) {
    for (int i = 0; i < fields; ++i) {
      if (i) out += '\t';
      tb_get(t, i, value);
      out += platform::cp1252_to_utf8(value);
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

TableHandle open_table(const std::string& desc, std::string& error) {
  TableHandle t = tb_open(desc, {}, 0);
  if (!t) {
    // The message shows the full path, with ".t" added when the name has no extension: "wkst" is
    // shown as the path of wkst.t.
    error = "cannot read the description " + desc + " (" +
            path_resolve(path_extension(desc).empty() ? desc + ".t" : desc) + ")";
    return nullptr;
  }
  if (tb_fieldcount(t) == 0) {
    error = "the description " + desc + " defines no fields";
    return nullptr;
  }
  // The reply queue is read as it stands once the journals that runs left behind are in it.
  if (path_base_name(desc) == "replyq" && t == rj_queue()) rj_fold_left_over();
  return t;
}

// A record number 1..used; 0 after an error message.
int record_number(TableHandle t, const std::string& text, const std::string& desc, std::string& error) {
  // At most nine digits are accepted, so the largest value, 999999999, fits an int and stoi cannot
  // overflow. Signs and spaces are refused as well.
  bool digits = !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
  int n = digits ? std::stoi(text) : 0;
  // Text that is no number has become 0 and gets the same message as a number past the end, such
  // as 9 in a table of 8 records.
  if (n < 1 || n > tb_used(t)) {
    error = "record " + text + " is out of range: " + desc + " holds " + std::to_string(tb_used(t)) + " records";
    return 0;
  }
  return n;
}

// One checked change: the field's index and its value, already in Windows-1252.
struct Assignment {
  int index;
  std::string value;
};

// FIELD=VALUE words, every field checked before anything changes.
bool assignments(TableHandle t, const std::vector<std::string>& words, size_t from, const std::string& desc,
                 std::vector<Assignment>& out, std::string& error) {
  if (from >= words.size()) {
    error = "no FIELD=VALUE given";
    return false;
  }
  for (size_t i = from; i < words.size(); ++i) {
    // Splits at the first "=", so "NAME=a=b" sets NAME to "a=b" and "NAME=" empties the field.
    size_t eq = words[i].find('=');
    if (eq == std::string::npos) {
      error = "'" + words[i] + "' is not FIELD=VALUE";
      return false;
    }
    // Table field names are Windows-1252, so the typed name is converted before the lookup; the
    // error message repeats it as typed.
    std::string field = platform::utf8_to_cp1252(words[i].substr(0, eq));
    int index = tb_fieldindex(t, field);
    if (index < 0) {
      error = "unknown field '" + words[i].substr(0, eq) + "' in " + desc;
      return false;
    }
    out.push_back({index, platform::utf8_to_cp1252(words[i].substr(eq + 1))});
  }
  return true;
}

int save(TableHandle t, const std::string& desc) {
  if (tb_save(t) != 0) return fail("could not save " + desc + " (" + path_resolve(tb_datapath(t)) + ")");
  return 0;
}
}  // namespace

int bmtool_table(const ToolOptions&, const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string& cmd = args[0];
  std::string error;

  // Handled ahead of the others because its word is a file, not a description; the table is built
  // from the text and dumped, and nothing is saved.
  if (cmd == "from-xml") {
    if (args.size() != 2) return usage();
    std::ifstream in(args[1], std::ios::binary);
    if (!in) return fail("cannot read " + args[1]);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TableHandle t = tb_fromxml(path_base_name(args[1]), text);
    if (!t) return fail("no table could be built from the vtable text in " + args[1]);
    dump(t);
    return 0;
  }

  if (args.size() < 2) return usage();
  const std::string& desc = args[1];
  if (cmd == "dump") {
    if (args.size() != 2) return usage();
    TableHandle t = open_table(desc, error);
    if (!t) return fail(error);
    dump(t);
    return 0;
  }
  if (cmd == "get") {
    if (args.size() != 4) return usage();
    TableHandle t = open_table(desc, error);
    if (!t) return fail(error);
    int n = record_number(t, args[2], desc, error);
    if (!n) return fail(error);
    int index = tb_fieldindex(t, platform::utf8_to_cp1252(args[3]));
    if (index < 0) return fail("unknown field '" + args[3] + "' in " + desc);
    // Selects the record and loads its values; tb_get then reads the field from it.
    tb_setcurrent(t, n);
    (void)tb_reload(t);
    std::string value = platform::cp1252_to_utf8(tb_get(t, index));
    std::printf("%s\n", value.c_str());
    return 0;
  }
  if (cmd == "append") {
    TableHandle t = open_table(desc, error);
    if (!t) return fail(error);
    std::vector<Assignment> sets;
    // Stops before the record is touched if a word is wrong, so nothing is saved. The same holds
    // for set.
    if (!assignments(t, args, 2, desc, sets, error)) return fail(error);
    (void)tb_clear(t);
    // Applied in the order given, so when a field is named twice the last value stays. The
    // clearing before leaves fields that are not named without a value from another record.
    for (const auto& a : sets) tb_set(t, a.index, a.value);
    // A full table is enlarged by one record and the append tried once more.
    if (tb_append(t) == TbResult::kFull) {
      tb_grow(t, 1);
      if (tb_append(t) != TbResult::kOk) return fail("could not append to " + desc);
    }
    return save(t, desc);
  }
  if (cmd == "set") {
    // Only the record number is demanded here; missing FIELD=VALUE words get their own message
    // from assignments().
    if (args.size() < 3) return usage();
    TableHandle t = open_table(desc, error);
    if (!t) return fail(error);
    int n = record_number(t, args[2], desc, error);
    if (!n) return fail(error);
    std::vector<Assignment> sets;
    if (!assignments(t, args, 3, desc, sets, error)) return fail(error);
    // The record is loaded before the changes, so fields that are not named keep their values when
    // it is stored. Storing alone does not write the file; save() does.
    tb_setcurrent(t, n);
    (void)tb_reload(t);
    for (const auto& a : sets) tb_set(t, a.index, a.value);
    (void)tb_store(t);
    return save(t, desc);
  }
  if (cmd == "delete") {
    if (args.size() != 3) return usage();
    TableHandle t = open_table(desc, error);
    if (!t) return fail(error);
    int n = record_number(t, args[2], desc, error);
    if (!n) return fail(error);
    // tb_delete is given no number and works on the current record, so the selection must come
    // first.
    tb_setcurrent(t, n);
    (void)tb_delete(t);
    return save(t, desc);
  }
  std::fprintf(stderr, "bmtool: unknown table command '%s'\n", cmd.c_str());
  return usage();
}
