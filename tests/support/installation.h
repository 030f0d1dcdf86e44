// Installations in a fresh home, laid out the one way the end-to-end tests and the benchmarks
// share: configuration tables from the demo installation's description files with records of
// the test's own, the whole demo installation, the label installation, a program copy.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace bmtest {

// One record of a configuration table: field name to value.
using Row = std::map<std::string, std::string>;

// The XML data file of configuration table name: one record element per row.
std::string table_xml(const std::string& name, const std::vector<Row>& rows);
// The description file of configuration table name in the demo installation.
std::string demo_description(const std::string& name);
// Writes into folder (made when missing) the description file of table name from the demo
// installation and its records as the XML data file.
void install_table(const std::string& folder, const std::string& name, const std::vector<Row>& rows);
// Copies the demo installation's description and data files (*.t, *.tab.xml) into folder
// (made when missing).
void install_demo_tables(const std::string& folder);

// The label installation: user bob and the default user on workstation W1, whose "T" medium
// is the ZPL printer ZEB writing into a file, on the paper LAB; an empty tovprop.
struct LabelInstallation {
  std::string output;             // the file ZEB writes into
  std::string filemode = "0";     // FILEMODE of ZEB
  std::vector<Row> reply_queue;   // the records of replyq
  bool reply_description = true;  // false: no "replyq.t", so a job records no pending replies
};
void install_labels(const std::string& folder, const LabelInstallation& labels);

}  // namespace bmtest
