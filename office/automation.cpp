// AutoWrap and the driver base: calls by member name, failures shown and fatal.
#include "office/automation.h"

#include <unistd.h>

#include <cstdio>

#include "office/soffice_app.h"
#include "platform/msgbox.h"

using namespace core;

namespace office {

namespace {
// broffactivity keeps no context: its one run is the process. Tests set these around their
// calls and clear them after.
AutoEnd g_end;
AutoFactory g_factory;

// The program ends without any clean-up; the office application stays as it is. The
// status tells a failed run from a good one.
[[noreturn]] void end_now() {
  if (g_end) g_end();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(1);
}

void error_box(const std::string& caption, const std::string& text) {
  platform::BoxRequest r;
  r.caption = caption;
  r.text = text;
  r.icon = platform::BoxIcon::Error;
  platform::msgbox_show(r);
}

std::string hex8(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(v));
  return buf;
}
}  // namespace

AutoValue AutoValue::I2(int16_t v) {
  AutoValue a;
  a.type = AutoType::kAutoI2;
  a.i2 = v;
  return a;
}
AutoValue AutoValue::I4(int32_t v) {
  AutoValue a;
  a.type = AutoType::kAutoI4;
  a.i4 = v;
  return a;
}
AutoValue AutoValue::String(const std::string& s) {
  AutoValue a;
  a.type = AutoType::kAutoString;
  a.text = s;
  return a;
}
AutoValue AutoValue::Object(std::shared_ptr<AutoObject> o) {
  AutoValue a;
  a.type = AutoType::kAutoObjectType;
  a.object = std::move(o);
  return a;
}

void auto_set_end(AutoEnd end) { g_end = std::move(end); }
void auto_set_factory(AutoFactory factory) { g_factory = std::move(factory); }

int32_t AutoWrap(AutoKind kind, AutoValue* result, const std::shared_ptr<AutoObject>& object, const std::string& member,
                 const std::vector<AutoValue>& values) {
  if (!object) {
    error_box("Error", "NULL IDispatch passed to AutoWrap()");
    end_now();
  }
  std::string name = member.substr(0, 199);
  int32_t dispid = 0;
  int32_t hr = object->GetIDsOfNames(member, &dispid);
  if (hr < 0) {
    error_box("AutoWrap()", "IDispatch::GetIDsOfNames(\"" + name + "\") failed w/err 0x" + hex8(uint32_t(hr)));
    end_now();
  }
  std::vector<int32_t> named;
  if (has_flags(kind, AutoKind::kAutoPropertyPut)) named.push_back(kDispIdPropertyPut);
  hr = object->Invoke(dispid, kind, values, named, result);
  if (hr < 0) {
    error_box("AutoWrap()", "IDispatch::Invoke(\"" + name + "\"=" + hex8(uint32_t(dispid)) + ") failed w/err 0x" +
                                hex8(uint32_t(hr)));
    end_now();
  }
  return hr;
}

OfficeDriverBase::OfficeDriverBase(std::string prog_id, std::string app_name)
    : prog_id_(std::move(prog_id)), app_name_(std::move(app_name)) {}

// Nothing of a system library to check or initialise here: the office program is driven
// from its command line.
bool OfficeDriverBase::StartAutomation() { return true; }

bool OfficeDriverBase::CreateApplication() {
  if (app_) return true;
  bool found = false;
  std::shared_ptr<AutoObject> app =
      g_factory ? g_factory(prog_id_, &found) : soffice_create_application(prog_id_, &found);
  if (!found) {
    error_box("Failed", "Cannot obtain CLSID from ProgID");
    return false;
  }
  if (!app) {
    error_box("Failed", "Cannot start an instance of " + app_name_ + " for Automation.");
    return false;
  }
  app_ = std::move(app);
  return true;
}

void OfficeDriverBase::open(bool visible) {
  StartAutomation();
  CreateApplication();
  if (visible) AutoWrap(AutoKind::kAutoPropertyPut, nullptr, app_, "Visible", {AutoValue::I4(1)});
}

void OfficeDriverBase::end_automation() { app_.reset(); }

}  // namespace office
