// Helpers of the store tests: tables built from field rows, and the storage layer's reports.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "store/store_report.h"
#include "store/table_object.h"

namespace storetest {

struct FieldRow {
  const char* name;
  const char* type;
  const char* len;
  const char* spec1;
};

// A described Table with one record description holding the rows (labels = names).
inline store::TableHandle make_table(const std::vector<FieldRow>& rows, const char* name = "t") {
  store::TableHandle t = store::tb_create();
  store::tb_object(t)->name = name;
  store::tb_object(t)->description_path = std::string(name) + ".t";
  int labels = 0;
  for (const auto& r : rows) labels += int(std::string(r.name).size()) + 1;
  store::RecordDescription* d = store::tb_adddesc(t, "d", int(rows.size()), labels);
  int id = 1;
  for (const auto& r : rows) store::tb_definefield(d, r.name, id++, r.type, r.len, r.spec1, r.name);
  store::tb_object(t)->record_length = d->total_width;
  store::tb_allocbuffers(t);
  return t;
}

// The storage layer's reports, as "tb 97", "scandata 99", "keyword TEXT" and "retry PATH
// FAILURES/RETRIES"; the retry questions are answered from a script (then with no).
class ReportScript {
 public:
  explicit ReportScript(std::vector<bool> retries = {}) : retries_(std::move(retries)) {
    store::StoreReporter r;
    r.table_error = [this](int code) { reports.push_back("tb " + std::to_string(code)); };
    r.description_error = [this](int number) { reports.push_back("scandata " + std::to_string(number)); };
    r.unknown_keyword = [this](std::string_view text) { reports.push_back("keyword " + std::string(text)); };
    r.retry_save = [this](std::string_view path, int failures, int retries) {
      reports.push_back("retry " + std::string(path) + " " + std::to_string(failures) + "/" + std::to_string(retries));
      if (on_retry) on_retry();
      return next_ < retries_.size() && retries_[next_++];
    };
    store::store_set_reporter(std::move(r));
  }
  ~ReportScript() { store::store_set_reporter({}); }
  std::vector<std::string> reports;
  // Runs at each retry question before it is answered.
  std::function<void()> on_retry;

 private:
  std::vector<bool> retries_;
  size_t next_ = 0;
};

}  // namespace storetest
