// AutoWrap and the driver base: what reaches the object, and the messages that end the run.
#include "office/automation.h"

#include <gtest/gtest.h>

#include "office/word_driver.h"
#include "tests/office/fake_automation.h"

using namespace core;
using namespace office;

using officetest::FakeObject;
using officetest::ProgramEnded;
using officetest::Recorder;

namespace {
TEST(AutoWrap, PassesKindValuesAndThePropertyPutName) {
  struct Case {
    AutoKind kind;
    std::vector<AutoValue> values;
    std::string call;
  } cases[] = {
      {AutoKind::kAutoPropertyPut, {AutoValue::I4(1)}, "Visible 4(i4:1) named:-3"},
      {AutoKind::kAutoPropertyGet, {}, "Visible 2()"},
      {AutoKind::kAutoMethod,
       {AutoValue::String("/a b/c.docx"), AutoValue::I2(-1)},
       "Visible 1(str:/a b/c.docx,i2:-1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Recorder rec;
    auto object = std::make_shared<FakeObject>(&rec.calls);
    object->member("Visible", {kAutoFalse, AutoValue::I4(5)});
    AutoValue result;
    EXPECT_EQ(AutoWrap(c.kind, &result, object, "Visible", c.values), kAutoFalse);
    EXPECT_EQ(rec.calls, std::vector<std::string>{c.call});
    EXPECT_EQ(result.type, AutoType::kAutoI4);
    EXPECT_EQ(result.i4, 5);
    EXPECT_TRUE(rec.boxes.empty());
  }
}

TEST(AutoWrap, FailuresShowTheirMessageAndEndTheProgram) {
  std::string long_name(250, 'M');
  struct Case {
    const char* name;
    bool object;
    std::string member;
    int32_t status;
    std::string box;
  } cases[] = {
      {"no object", false, "Visible", kAutoOk, "[Error] NULL IDispatch passed to AutoWrap()"},
      {"unknown member", true, "Quit", kAutoOk,
       "[AutoWrap()] IDispatch::GetIDsOfNames(\"Quit\") failed w/err 0x80020006"},
      {"refused call", true, "Open", kAutoException,
       "[AutoWrap()] IDispatch::Invoke(\"Open\"=00000007) failed w/err 0x80020009"},
      {"long names are cut to 199", true, long_name, kAutoOk,
       "[AutoWrap()] IDispatch::GetIDsOfNames(\"" + long_name.substr(0, 199) + "\") failed w/err 0x80020006"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    auto object = std::make_shared<FakeObject>(&rec.calls);
    object->member("Open", {c.status, {}});
    EXPECT_THROW(AutoWrap(AutoKind::kAutoMethod, nullptr, c.object ? object : nullptr, c.member), ProgramEnded);
    EXPECT_EQ(rec.boxes, std::vector<std::string>{c.box});
  }
}

TEST(OfficeDriverBase, CreationFailuresAreShownAndTheVisibleCallEndsTheRun) {
  struct Case {
    bool known;
    std::vector<std::string> boxes;
  } cases[] = {
      {false, {"[Failed] Cannot obtain CLSID from ProgID", "[Error] NULL IDispatch passed to AutoWrap()"}},
      {true,
       {"[Failed] Cannot start an instance of Word for Automation.", "[Error] NULL IDispatch passed to AutoWrap()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.known);
    Recorder rec;
    // Both rows return no object; found alone selects which of the two creation messages is shown.
    auto_set_factory([&](const std::string& id, bool* found) {
      EXPECT_EQ(id, "Word.Application");
      *found = c.known;
      return std::shared_ptr<AutoObject>();
    });
    WordDriver driver;
    EXPECT_THROW(driver.open(true), ProgramEnded);
    // Two boxes in this order show that a failed creation does not end the run itself; setting
    // Visible on the null application does.
    EXPECT_EQ(rec.boxes, c.boxes);
    // Without an application there is nothing to call.
    EXPECT_FALSE(driver.create_and_save("/x.docx"));
    EXPECT_FALSE(driver.open_document("/x.docx"));
  }
}

TEST(OfficeDriverBase, OpenMakesTheApplicationVisibleOnce) {
  Recorder rec;
  auto app = std::make_shared<FakeObject>(&rec.calls);
  app->member("Visible");
  int created = 0;
  auto_set_factory([&](const std::string&, bool* found) {
    *found = true;
    ++created;
    return app;
  });
  WordDriver driver;
  driver.open(true);
  // A second creation returns true without asking the factory, so created stays 1 and Visible is
  // not set again.
  EXPECT_TRUE(driver.CreateApplication());  // already there: nothing new is made
  EXPECT_EQ(created, 1);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"Visible 4(i4:1) named:-3"});
  driver.end();
  EXPECT_EQ(driver.application(), nullptr);
}
}  // namespace
