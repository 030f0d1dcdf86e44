// The installation builder of test homes.
#include "tests/support/installation.h"

#include <filesystem>

#include "tests/support/test_support.h"

namespace bmtest {

// Builds configuration folders from the description files in the source tree and from records that
// are written out as XML here. A table is a pair of files with the same base name, and the label
// setup is a set of such tables that refer to each other by value. Names and values go into the
// XML unescaped, so rows must hold text that is already valid there.
std::string table_xml(const std::string& name, const std::vector<Row>& rows) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"" + name +
                    "\" recordcount=\"" + std::to_string(rows.size()) + "\">\n";
  for (const Row& r : rows) {
    xml += "<record>\n";
    for (const auto& [field, value] : r) xml += "<" + field + ">" + value + "</" + field + ">\n";
    xml += "</record>\n";
  }
  return xml + "</tabledata>";
}

std::string demo_description(const std::string& name) {
  return read_file(std::string(BM_SOURCE_DIR) + "/demo/" + name + ".t");
}

void install_table(const std::string& folder, const std::string& name, const std::vector<Row>& rows) {
  make_dirs(folder);
  write_file(folder + "/" + name + ".t", demo_description(name));
  write_file(folder + "/" + name + ".tab.xml", table_xml(name, rows));
}

void install_demo_tables(const std::string& folder) {
  make_dirs(folder);
  for (auto& e : std::filesystem::directory_iterator(std::string(BM_SOURCE_DIR) + "/demo")) {
    std::string name = e.path().filename().string();
    // copy_file() without options throws when the target exists, so this must run before
    // install_table() puts a table of the same name into the folder.
    if (e.is_regular_file() && (name.ends_with(".t") || name.ends_with(".tab.xml")))
      std::filesystem::copy_file(e.path(), folder + "/" + name);
  }
}

void install_labels(const std::string& folder, const LabelInstallation& labels) {
  install_table(folder, "users", {{{"ID", "bob"}, {"WORKST", "W1"}}, {{"ID", ""}, {"WORKST", "W1"}}});
  // PR1 and PP1 must match the NAME of the printer and paper records below; renaming ZEB or LAB
  // means changing both places.
  install_table(folder, "wkst", {{{"ID", "W1"}, {"OT1", "T"}, {"PR1", "ZEB"}, {"PP1", "LAB"}}});
  install_table(folder, "printer",
                {{{"NAME", "ZEB"},
                  {"TYPE", "1"},
                  {"PRTYPE", "4"},
                  {"PASSTHRU", "1"},
                  {"FILTER", "1"},
                  {"FILEMODE", labels.filemode},
                  {"FONT", "STD"},
                  {"UNIT", labels.output}}});
  install_table(folder, "paper", {{{"NAME", "LAB"}, {"TYPE", "T"}, {"MM", "1"}, {"COLS", "100"}}});
  // Without the description the records are still written; only replyq.t is absent.
  if (labels.reply_description)
    install_table(folder, "replyq", labels.reply_queue);
  else
    write_file(folder + "/replyq.tab.xml", table_xml("replyq", labels.reply_queue));
  install_table(folder, "tovprop", {});
}

}  // namespace bmtest
