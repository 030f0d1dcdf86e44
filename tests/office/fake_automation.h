// A scriptable automation object for the driver tests: members answer with set values
// and every call is written down as "member kind(args) named".
#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "office/automation.h"
#include "platform/msgbox.h"

namespace officetest {

inline std::string describe(const office::AutoValue& v) {
  switch (v.type) {
    case office::AutoType::kAutoI2:
      return "i2:" + std::to_string(v.i2);
    case office::AutoType::kAutoI4:
      return "i4:" + std::to_string(v.i4);
    case office::AutoType::kAutoString:
      return "str:" + v.text;
    case office::AutoType::kAutoObjectType:
      return "obj";
    default:
      return "?";
  }
}

class FakeObject : public office::AutoObject {
 public:
  struct Answer {
    int32_t status = office::kAutoOk;
    office::AutoValue value;
  };
  explicit FakeObject(std::vector<std::string>* log) : log_(log) {}

  // Adds a member; its id is its position.
  FakeObject& member(const std::string& name) { return member(name, Answer{office::kAutoOk, office::AutoValue()}); }
  FakeObject& member(const std::string& name, Answer answer) {
    names_.push_back(name);
    answers_[name] = answer;
    return *this;
  }
  FakeObject& member(const std::string& name, std::shared_ptr<office::AutoObject> child) {
    return member(name, Answer{office::kAutoOk, office::AutoValue::Object(std::move(child))});
  }

  int32_t GetIDsOfNames(const std::string& name, int32_t* dispid) override {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) {
        *dispid = int32_t(i + 7);
        return office::kAutoOk;
      }
    }
    return office::kAutoUnknownName;
  }
  int32_t Invoke(int32_t dispid, office::AutoKind kind, const std::vector<office::AutoValue>& args,
                 const std::vector<int32_t>& named, office::AutoValue* result) override {
    const std::string& name = names_.at(size_t(dispid - 7));
    std::string line = name + " " + std::to_string(int(kind)) + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + describe(args[i]);
    line += ")";
    for (int32_t n : named) line += " named:" + std::to_string(n);
    log_->push_back(line);
    const Answer& a = answers_[name];
    if (result) *result = a.value;
    return a.status;
  }

 private:
  std::vector<std::string>* log_;
  std::vector<std::string> names_;
  std::map<std::string, Answer> answers_;
};

// The program's end after a failed call, as an exception the test can catch.
struct ProgramEnded : std::runtime_error {
  ProgramEnded() : std::runtime_error("program ended") {}
};

// Records message boxes as "[caption] text" and turns the end of the program into
// ProgramEnded, for the life of the object.
class Recorder {
 public:
  Recorder() {
    platform::msgbox_set_answerer([this](const platform::BoxRequest& r) {
      boxes.push_back("[" + r.caption + "] " + r.text);
      return platform::BoxAnswer::kBoxOk;
    });
    office::auto_set_end([] { throw ProgramEnded(); });
  }
  ~Recorder() {
    platform::msgbox_set_answerer(nullptr);
    office::auto_set_end(nullptr);
    office::auto_set_factory(nullptr);
  }
  std::vector<std::string> boxes;
  std::vector<std::string> calls;
};

}  // namespace officetest
