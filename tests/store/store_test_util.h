// Helpers of the store tests: tables built from field rows, and scripted message boxes.
#pragma once
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "store/table_object.h"

namespace storetest {

struct FieldRow {
  const char* name;
  const char* type;
  const char* len;
  const char* spec1;
};

// A described Table with one record description holding the rows (labels = names).
inline TableHandle make_table(const std::vector<FieldRow>& rows, const char* name = "t") {
  TableHandle t = tb_create();
  tb_object(t)->name = name;
  tb_object(t)->description_path = std::string(name) + ".t";
  int labels = 0;
  for (const auto& r : rows) labels += int(std::string(r.name).size()) + 1;
  RecordDescription* d = tb_adddesc(t, "d", int(rows.size()), labels);
  int id = 1;
  for (const auto& r : rows) tb_definefield(d, r.name, id++, r.type, r.len, r.spec1, r.name);
  tb_object(t)->record_length = d->total_width;
  tb_allocbuffers(t);
  return t;
}

// Records every box and answers from a script (then with the last answer, or Cancel).
class BoxScript {
 public:
  explicit BoxScript(std::vector<int> answers = {}) : answers_(std::move(answers)) {
    platform::msgbox_set_answerer([this](const platform::BoxRequest& r) {
      boxes.push_back(r);
      if (next_ < answers_.size()) return answers_[next_++];
      return int(platform::kBoxCancel);
    });
  }
  ~BoxScript() { platform::msgbox_set_answerer({}); }
  std::vector<platform::BoxRequest> boxes;

 private:
  std::vector<int> answers_;
  size_t next_ = 0;
};

}  // namespace storetest
