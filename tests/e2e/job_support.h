// End-to-end runs of job documents: a fresh home with the demo installation, job documents
// built from pieces, and the program started with a job argument string.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/installation.h"
#include "tests/support/test_support.h"

namespace jobtest {

inline std::string expected(const std::string& name) {
  return bmtest::read_file(std::string(BM_TEST_DATA) + "/job/expected/" + name);
}

// A fresh home whose data directory holds the demo installation's tables.
class JobHome : public bmtest::FreshHome {
 public:
  JobHome() { bmtest::install_demo_tables(data_dir()); }
  // Writes the job document and starts the program on it; extra goes into the -a argument.
  bmtest::RunResult start(const std::string& job_text, const std::string& wid = "DEMO",
                          const std::string& extra = "") const {
    std::string path = home() + "/job " + std::to_string(++jobs_) + ".brindlemarch";
    bmtest::write_file(path, job_text);
    return start_file(path, wid, extra);
  }
  bmtest::RunResult start_file(const std::string& path, const std::string& wid = "DEMO",
                               const std::string& extra = "") const {
    std::string arg = "-a-file=\"" + path + "\" -wid=\"" + wid + "\"" + extra;
    return bmtest::run(bmtest::program_path("brindlemarch"), {arg}, options());
  }
  std::string log() const { return bmtest::file_exists(data("plog.txt")) ? bmtest::read_file(data("plog.txt")) : ""; }
  std::string file(const std::string& name) const {
    return bmtest::file_exists(data(name)) ? bmtest::read_file(data(name)) : "<missing>";
  }

 private:
  // Mutable because start is const yet has to number its documents.
  mutable int jobs_ = 0;
};

// The body goes in unescaped, so it may close and reopen printjob itself, and a character above
// 127 must be a single ISO-8859-1 byte, such as \xE5.
inline std::string job(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<liveprint>\r\n<printjob>\r\n" + body +
         "</printjob>\r\n</liveprint>\r\n";
}

using Row = std::map<std::string, std::string>;

// A vtable element: fields are text fields of the given lengths, in order.
inline std::string vtable(const std::string& name, const std::vector<std::pair<std::string, int>>& fields,
                          const std::vector<Row>& rows) {
  // Each name counts its length plus one: vuser, vlang and qty give 6 + 6 + 4 = 16.
  int labels = 0;
  for (auto& f : fields) labels += int(f.first.size()) + 1;
  std::string s = "<vtable" + (name.empty() ? std::string() : " name=\"" + name + "\"") +
                  ">\r\n<tabledesc name=\"d\" fieldcount=\"" + std::to_string(fields.size()) + "\" labelsize=\"" +
                  std::to_string(labels) + "\">\r\n";
  int id = 0;
  for (auto& [field, len] : fields)
    s += "<record><NAME>" + field + "</NAME><IDNO>" + std::to_string(++id) + "</IDNO><TYPE>C</TYPE><LEN>" +
         std::to_string(len) + "</LEN><LABEL>" + field + "</LABEL></record>\r\n";
  s += "</tabledesc>\r\n<tabledata name=\"d\" recordcount=\"" + std::to_string(rows.size()) + "\">\r\n";
  for (auto& row : rows) {
    s += "<record>";
    for (auto& [field, len] : fields) {
      (void)len;
      // Values follow the order of fields, not of the map. A field the row lacks gets no element,
      // and a row key that is not in fields is dropped silently. Values are not escaped, so
      // callers write &amp; themselves.
      auto it = row.find(field);
      if (it != row.end()) s += "<" + field + ">" + it->second + "</" + field + ">";
    }
    s += "</record>\r\n";
  }
  return s + "</tabledata>\r\n</vtable>\r\n";
}

// The label template of the tests: article and quantity.
inline std::string label_template(const std::string& attributes = "count=\"1\"") {
  // The attributes land inside the start tag as given; passing "" yields a template without a
  // count.
  return "<codetemplate name=\"lbl\" language=\"zpl\" " + attributes +
         ">\r\n<vformcode name=\"lbl\" formtype=\"T\" labeltype=\"\">"
         "^XA\r\n^FO40,30^FD$article^FS\r\n^FO40,80^FDQty $qty^FS\r\n^XZ\r\n"
         "</vformcode>\r\n</codetemplate>\r\n";
}

inline const std::vector<std::pair<std::string, int>> kItemFields = {
    {"vuser", 20},         {"article", 30},       {"qty", 5},           {"reply_id", 20},
    {"reply_wait_min", 6}, {"reply_wait_max", 6}, {"reply_nolpfile", 1}};

// Occurrences of a text.
inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  // Advancing by one also counts overlapping matches: "aa" occurs twice in "aaa".
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace jobtest
