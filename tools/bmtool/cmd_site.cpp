// bmtool site: exports the configuration tables of one configured workstation into a site
// folder, and checks a site folder (descriptions readable, workstations, printers and papers
// defined) before it is rolled out.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/logical_dirs.h"
#include "job/config_tables.h"
#include "job/config_tables_site.h"
#include "platform/files.h"
#include "platform/secret.h"
#include "platform/text_utf8.h"
#include "store/table.h"
#include "store/vfh.h"
#include "tools/bmtool/bmtool.h"

using namespace core;
using namespace store;
using namespace job;

namespace fs = std::filesystem;

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: bmtool [--dir DIR] site export FOLDER\n"
               "       bmtool site check [FOLDER]\n");
  return 2;
}

// Messages go to standard error; standard output carries only the closing line of an export or of
// a check without problems.
void say(const std::string& line) { std::fprintf(stderr, "bmtool: %s\n", platform::display_text(line).c_str()); }

// An absolute folder name ending with "/".
std::string folder_name(const std::string& given) {
  std::error_code ec;
  std::string f = fs::absolute(given, ec).lexically_normal().string();
  if (f.empty()) f = given;
  // Callers append file names directly, so the slash must be there. With /srv as the current
  // directory, "x/../site" becomes "/srv/site/"; a slash already given is kept and not doubled.
  if (f.back() != '/') f += '/';
  return f;
}

// Others may read the file (a site folder serves every user of the computer).
bool others_may(const std::string& path, fs::perms needed) {
  std::error_code ec;
  fs::perms p = fs::status(path, ec).permissions();
  // The error test is needed: for a missing file the status holds perms::unknown, which has all
  // bits set and would pass the mask. With several bits in needed, all of them must be present.
  return !ec && (p & needed) == needed;
}

std::string mode_text(const std::string& path) {
  std::error_code ec;
  char buf[8];
  // The mask leaves at most 07777, so the four octal digits and the terminator fit into buf. Owner
  // read and write alone give "0600".
  std::snprintf(buf, sizeof buf, "%04o", unsigned(fs::status(path, ec).permissions() & fs::perms::mask));
  return buf;
}

bool readable_by_all(const std::string& path) {
  std::error_code ec;
  // Replaces the mode with 0644 instead of adding bits, so the result does not depend on the mode
  // the file was created with.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                  ec);
  return !ec;
}

// Who a record of users.t is, in a message.
std::string user_named(TableHandle users) {
  // Reads the current record, so the caller must have positioned the table first; a record with an
  // empty ID stands for the default user.
  std::string id = field_text(users, "ID");
  return id.empty() ? "the default user" : "the user '" + id + "'";
}

// --- export ---

// Empties every password of t: a protected one opens only for the user who stored it, and a
// site folder is read by every user of the computer. The records whose password went.
std::vector<std::string> drop_passwords(TableHandle t, const std::string& name) {
  std::vector<std::string> dropped;
  int index = tb_fieldindex(t, "PASSWORD");
  if (index < 0) return dropped;
  for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t)) {
    // Records without a password are skipped, so the returned list names only those that lose one.
    if (field_text(t, "PASSWORD").empty()) continue;
    dropped.push_back(name == "users.t" ? user_named(t) : "the default connection");
    // Changes the opened table only: tb_set alters the field and tb_store puts the record back. No
    // tb_save follows during an export, so the data directory keeps its passwords.
    tb_set(t, index, "");
    (void)tb_store(t);
  }
  return dropped;
}

// Writes one table of the data directory into folder; false after a message.
bool export_table(const std::string& name, const std::string& folder) {
  TableHandle t = tb_open(name);
  if (!t || tb_fieldcount(t) == 0) {
    if (t) tb_close(t);
    say("cannot read " + path_resolve(name) + "; it is not exported");
    return false;
  }
  // Must run before site_table_write, or the passwords would be written into the folder.
  for (const std::string& who : drop_passwords(t, name))
    say(name + ": the password of " + who + " is left out (set it per user, or DefaultPassword in brindlemarch.conf)");
  // The records first, the description last: a table counts as there once its description is.
  bool ok = site_table_write(t, folder) == 0;
  tb_close(t);
  std::string description;
  // The short circuit keeps the description out when the records could not be written. It is
  // copied as text from the data directory, not rebuilt from the open table.
  ok = ok && vfh_read_all(name, description) &&
       platform::file_replace(folder + name, description.data(), description.size(), 0644);
  if (!ok) {
    say("cannot write " + name + " into " + folder);
    return false;
  }
  // The call stands left of "&& ok" so that the remaining files are still made readable after one
  // has failed.
  for (const std::string& file : site_table_files(folder, name)) ok = readable_by_all(folder + file) && ok;
  if (!ok) say("cannot make the files of " + name + " in " + folder + " readable by every user");
  return ok;
}

int site_export(const std::string& folder) {
  std::error_code ec;
  // Compares the directories themselves, not their spelling, so a symbolic link to the data
  // directory is caught too. Exporting there would replace the user's own tables with copies that
  // have no passwords. A folder that does not exist yet compares as different and goes on.
  if (fs::equivalent(folder, ld_get(LogicalDir::kDirDAT), ec)) {
    say("the site folder cannot be the data directory itself: " + folder);
    return 1;
  }
  if (!fs::is_directory(folder, ec)) {
    // Makes one level only, so the parent must exist. The permissions below are set just for a new
    // folder; an existing one keeps its own.
    if (!fs::create_directory(folder, ec)) {
      say("cannot make the folder " + folder);
      return 1;
    }
    // Every user of the computer enters a site folder.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec, ec);
  }
  std::string written, missing;
  int failed = 0;
  for (const std::string& name : site_table_names()) {
    // A table that is not in the data directory is only mentioned at the end and does not count as
    // failed.
    if (vfh_exists(name) != 0) {
      missing += (missing.empty() ? "" : ", ") + name;
      continue;
    }
    if (export_table(name, folder))
      written += (written.empty() ? "" : ", ") + name;
    else
      ++failed;
  }
  if (!missing.empty()) say("not in " + ld_get(LogicalDir::kDirDAT) + ", so not exported: " + missing);
  if (written.empty()) {
    say("no table was exported");
    return 1;
  }
  std::printf("%s\n", platform::display_text("exported into " + folder + ": " + written).c_str());
  // A partial export still lists what was written but returns 1: with three tables written and one
  // failed, the three are printed and the status is 1.
  return failed ? 1 : 0;
}

// --- check ---

struct Check {
  std::string folder;
  std::map<std::string, TableHandle> tables;  // the site tables that could be read
  std::vector<std::string> problems;

  // Gives nullptr both for a table the folder lacks and for one that could not be read; present()
  // tells the two apart.
  TableHandle table(const std::string& name) const {
    auto it = tables.find(name);
    return it == tables.end() ? nullptr : it->second;
  }
  bool present(const std::string& name) const { return site_table_present(folder, name); }
  void problem(const std::string& line) { problems.push_back(line); }

  // Whether the table other holds a record whose field is value; a problem when not (or when
  // the folder lacks the table); what says who refers.
  void reference(const std::string& what, const std::string& kind, const std::string& value, const std::string& other,
                 const char* field) {
    // The order of the tests picks the message: no value, then no table, then no such record. A
    // workstation naming printer "P7" while printer.t lacks it gets "names the printer 'P7', which
    // printer.t does not define".
    if (value.empty()) {
      problem(what + " names no " + kind);
    } else if (!present(other)) {
      problem(what + " names the " + kind + " '" + value + "', but the folder has no " + other);
    } else if (TableHandle t = table(other)) {
      if (table_find_record(t, field, value) == 0)
        problem(what + " names the " + kind + " '" + value + "', which " + other + " does not define");
    }  // an unreadable table is a problem of its own already
  }

  void protected_passwords(const std::string& name) {
    TableHandle t = table(name);
    // Nothing to check when the table was not read or has no PASSWORD field.
    if (!t || tb_fieldindex(t, "PASSWORD") < 0) return;
    for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t))
      if (platform::is_protected(field_text(t, "PASSWORD")))
        problem(name + ": the password of " + (name == "users.t" ? user_named(t) : "the default connection") +
                " is protected for the user who stored it; no other user can read it");
  }
};

void check_files(Check& c) {
  std::vector<std::string> descriptions;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(c.folder, ec)) {
    std::string name = e.path().filename().string();
    // The length test leaves out a file called just ".t". Names are collected first and sorted,
    // since a directory is listed in no fixed order and the messages should be.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".t") == 0) descriptions.push_back(name);
  }
  std::sort(descriptions.begin(), descriptions.end());
  for (const std::string& name : descriptions) {
    if (!site_table_name(name)) {
      // A note is printed at once and not added to the problems, so it does not affect the exit
      // status.
      say("note: " + name + (name == "replyq.t" ? " is each user's own reply queue" : " is no configuration table") +
          "; the program does not read it from a site folder");
      continue;
    }
    std::string why;
    // The handle stays open in c.tables for check_references and the summary; site_check closes
    // it.
    if (TableHandle t = site_table_read(c.folder, name, &why))
      c.tables[name] = t;
    else
      c.problem(why);
    // Runs for an unreadable table as well, so the mode of its files is reported beside the
    // reason.
    for (const std::string& file : site_table_files(c.folder, name))
      if (!others_may(c.folder + file, fs::perms::others_read))
        c.problem(c.folder + file + " cannot be read by the other users (mode " + mode_text(c.folder + file) + ")");
  }
}

// Works on the tables check_files has put into c.tables, so it must run after it. The table being
// walked is never the one being searched: users.t looks into wkst.t, and wkst.t into printer.t and
// paper.t.
void check_references(Check& c) {
  if (TableHandle users = c.table("users.t"))
    for (TbResult rc = tb_first(users); rc == TbResult::kOk; rc = tb_next(users))
      c.reference("users.t: " + user_named(users), "workstation", field_text(users, "WORKST"), "wkst.t", "ID");
  if (TableHandle wkst = c.table("wkst.t")) {
    for (TbResult rc = tb_first(wkst); rc == TbResult::kOk; rc = tb_next(wkst)) {
      const std::string id = field_text(wkst, "ID");
      // A workstation record has five numbered groups of fields; for n = 2 they are OT2, PR2 and
      // PP2, and an empty OT2 skips the other two.
      for (int n = 1; n <= 5; ++n) {
        const std::string m = std::to_string(n);
        if (field_text(wkst, "OT" + m).empty()) continue;  // a medium not in use
        const std::string what = "wkst.t: the workstation '" + id + "', medium " + m + ",";
        c.reference(what, "printer", field_text(wkst, "PR" + m), "printer.t", "NAME");
        c.reference(what, "paper", field_text(wkst, "PP" + m), "paper.t", "NAME");
      }
    }
  }
  c.protected_passwords("users.t");
  c.protected_passwords("tovsetup.t");
}

int site_check(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    say("there is no folder " + folder);
    return 1;
  }
  Check c;
  c.folder = folder;
  // Both bits are needed on a folder: read to list it, execute to reach the files in it.
  if (!others_may(folder, fs::perms::others_read | fs::perms::others_exec))
    c.problem("the folder " + folder + " cannot be entered by the other users (mode " + mode_text(folder) + ")");
  check_files(c);
  check_references(c);
  std::string summary;
  // Built while the tables are open, as tb_used needs the handle; the problems are plain strings
  // and can be printed after the closing.
  for (const auto& [name, t] : c.tables)
    summary += (summary.empty() ? "" : ", ") + name + " (" + std::to_string(tb_used(t)) + ")";
  for (auto& [name, t] : c.tables) tb_close(t);
  for (const std::string& line : c.problems) say(line);
  if (!c.problems.empty()) {
    say("the site folder " + folder + " has " + std::to_string(c.problems.size()) +
        (c.problems.size() == 1 ? " problem" : " problems"));
    return 1;
  }
  // Without this an empty folder, which yields no problems, would be reported as in order.
  if (summary.empty()) {
    say("the site folder " + folder + " holds no configuration table");
    return 1;
  }
  std::printf("%s\n", platform::display_text("the site folder " + folder + " is in order: " + summary).c_str());
  return 0;
}
}  // namespace

int bmtool_site(const ToolOptions&, const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  if (args[0] == "export" && args.size() == 2) return site_export(folder_name(args[1]));
  // Without a folder name the check takes the one site_folder() gives.
  if (args[0] == "check" && args.size() <= 2) return site_check(args.size() == 2 ? folder_name(args[1]) : site_folder());
  // Only an unknown command gets this extra line; a known one with the wrong number of words gets
  // the usage text alone.
  if (args[0] != "export" && args[0] != "check") std::fprintf(stderr, "bmtool: unknown site command '%s'\n", args[0].c_str());
  return usage();
}
