// The automation call layer: late-bound objects called by member name through AutoWrap,
// and the driver base that starts the office application behind a program identifier.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/enum_flags.h"

namespace office {

class AutoObject;

// Value type codes and invocation kinds as the automation interface numbers them.
enum class AutoType { kAutoEmpty = 0, kAutoI2 = 2, kAutoI4 = 3, kAutoR8 = 5, kAutoString = 8, kAutoObjectType = 9 };
enum class AutoKind : int { kAutoMethod = 1, kAutoPropertyGet = 2, kAutoPropertyPut = 4 };
constexpr bool enum_flags(AutoKind) { return true; }  // a member may be of several kinds
using core::has_any_flag;
using core::has_flags;
using core::operator|;
using core::operator&;
constexpr int32_t kDispIdPropertyPut = -3;

// Status codes of calls.
constexpr int32_t kAutoOk = 0;
constexpr int32_t kAutoFalse = 1;                              // success, but not plain
constexpr int32_t kAutoUnknownName = int32_t(0x80020006u);     // no member of that name
constexpr int32_t kAutoMemberNotFound = int32_t(0x80020003u);  // member exists, not as that kind
constexpr int32_t kAutoTypeMismatch = int32_t(0x80020005u);    // argument of the wrong type
constexpr int32_t kAutoBadParamCount = int32_t(0x8002000Eu);   // wrong number of arguments
constexpr int32_t kAutoException = int32_t(0x80020009u);       // the application refused

struct AutoValue {
  AutoType type = AutoType::kAutoEmpty;
  int16_t i2 = 0;
  int32_t i4 = 0;
  double r8 = 0;
  std::string text;  // an automation string (8-bit text of the program)
  std::shared_ptr<AutoObject> object;

  static AutoValue I2(int16_t v);
  static AutoValue I4(int32_t v);
  static AutoValue String(const std::string& s);
  static AutoValue Object(std::shared_ptr<AutoObject> o);
};

// A late-bound object: members are found by name, then invoked by id.
class AutoObject {
 public:
  virtual ~AutoObject() = default;
  virtual int32_t GetIDsOfNames(const std::string& name, int32_t* dispid) = 0;
  // args in the order the caller gave them; named holds the ids of named arguments.
  virtual int32_t Invoke(int32_t dispid, AutoKind kind, const std::vector<AutoValue>& args,
                         const std::vector<int32_t>& named, AutoValue* result) = 0;
};

// One call: any failure shows its message box and ends the program at once.
int32_t AutoWrap(AutoKind kind, AutoValue* result, const std::shared_ptr<AutoObject>& object, const std::string& member,
                 const std::vector<AutoValue>& values = {});

// How the program ends after a failed call; tests put a function here that throws.
using AutoEnd = std::function<void()>;
void auto_set_end(AutoEnd end);

// Makes the application object behind a program identifier; the backend registers one.
// An unknown identifier gives found=false; a known one that cannot start gives no object.
using AutoFactory = std::function<std::shared_ptr<AutoObject>(const std::string& prog_id, bool* found)>;
void auto_set_factory(AutoFactory factory);

// The part both office drivers share.
class OfficeDriverBase {
 public:
  OfficeDriverBase(std::string prog_id, std::string app_name);
  virtual ~OfficeDriverBase() = default;
  bool StartAutomation();
  bool CreateApplication();
  // Start, create (results ignored, the next call decides) and, when asked, make visible.
  void open(bool visible);
  std::shared_ptr<AutoObject>& application() { return app_; }

 protected:
  void end_automation();

 private:
  std::string prog_id_, app_name_;
  std::shared_ptr<AutoObject> app_;
};

}  // namespace office
