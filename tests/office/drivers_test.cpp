// The Word and Excel drivers: the calls they make, in order, for each answer of the application.
#include <gtest/gtest.h>

#include "office/excel_driver.h"
#include "office/word_driver.h"
#include "tests/office/fake_automation.h"

using namespace core;
using namespace office;

using officetest::FakeObject;
using officetest::ProgramEnded;
using officetest::Recorder;

namespace {
// Checks the Word and Excel drivers by the exact sequence of calls they make on a small tree of
// FakeObjects. Each test builds the tree from the leaves up, because a parent's member is given
// its finished child, and all objects write to one log, so the order across objects shows too.
// attach serves the application through the factory and opens the driver, which is why each log
// begins with the Visible call and each application needs a Visible member. A Recorder must be in
// place first, as a refused call ends in ProgramEnded.
template <typename Driver>
void attach(Driver& driver, std::shared_ptr<FakeObject> app) {
  // The capture is by value, so the factory shares ownership of app until the Recorder's
  // destructor clears it.
  auto_set_factory([app](const std::string&, bool* found) {
    *found = true;
    return app;
  });
  driver.open(true);
}

TEST(WordDriver, CreateAndSaveAddsABlankDocumentUnlessTheNewDialogWasAccepted) {
  struct Case {
    const char* name;
    // Both type and value decide: only a 16-bit -1 counts as accepted, so a 32-bit -1 still leads
    // to Documents.Add.
    AutoValue shown;
    bool added;
  } cases[] = {
      {"accepted as 16-bit -1", AutoValue::I2(-1), false},
      {"32-bit -1 is not accepted", AutoValue::I4(-1), true},
      {"16-bit 0", AutoValue::I2(0), true},
      {"16-bit 1", AutoValue::I2(1), true},
      {"nothing", AutoValue(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    auto doc = std::make_shared<FakeObject>(&rec.calls);
    doc->member("SaveAs");
    auto dialog = std::make_shared<FakeObject>(&rec.calls);
    dialog->member("Show", {kAutoOk, c.shown});
    auto dialogs = std::make_shared<FakeObject>(&rec.calls);
    dialogs->member("Item", dialog);
    auto docs = std::make_shared<FakeObject>(&rec.calls);
    docs->member("Add", doc);
    auto app = std::make_shared<FakeObject>(&rec.calls);
    // ActiveDocument answers with the same doc as Add, so SaveAs can be reached whether or not a
    // document was added.
    app->member("Visible").member("Dialogs", dialogs).member("Documents", docs).member("ActiveDocument", doc);
    WordDriver driver;
    attach(driver, app);
    EXPECT_TRUE(driver.create_and_save("/d/Q3 report.docx"));
    std::vector<std::string> want = {"Visible 4(i4:1) named:-3", "Dialogs 2()", "Item 1(i4:79)", "Show 1()"};
    // An accepted dialog gives six calls in all; otherwise Documents and Add come in between and
    // make eight. In both cases the document to save is fetched through ActiveDocument, not taken
    // from Add's result.
    if (c.added) {
      want.push_back("Documents 2()");
      want.push_back("Add 1()");
    }
    want.push_back("ActiveDocument 2()");
    want.push_back("SaveAs 1(str:/d/Q3 report.docx)");
    EXPECT_EQ(rec.calls, want);
  }
}

TEST(WordDriver, OpenCallsDocumentsOpenAndARefusalEndsTheRun) {
  for (int32_t status : {kAutoOk, kAutoException}) {
    SCOPED_TRACE(status);
    Recorder rec;
    auto docs = std::make_shared<FakeObject>(&rec.calls);
    docs->member("Open", {status, {}});
    auto app = std::make_shared<FakeObject>(&rec.calls);
    app->member("Visible").member("Documents", docs);
    WordDriver driver;
    attach(driver, app);
    if (status == kAutoOk) {
      EXPECT_TRUE(driver.open_document("/d/a.docx"));
      EXPECT_TRUE(rec.boxes.empty());
    } else {
      EXPECT_THROW(driver.open_document("/d/missing.docx"), ProgramEnded);
      EXPECT_EQ(rec.boxes,
                std::vector<std::string>{"[AutoWrap()] IDispatch::Invoke(\"Open\"=00000007) failed w/err 0x80020009"});
    }
    // The fake logs a call before it returns its status, so the refused Open is in the log as
    // well. A nonzero status marks that pass and selects its path.
    EXPECT_EQ(rec.calls.back(), std::string("Open 1(str:") + (status ? "/d/missing.docx)" : "/d/a.docx)"));
  }
}

TEST(ExcelDriver, CreateAndSaveSavesOnlyAfterAPlainSuccessOfAdd) {
  // AutoWrap lets kAutoFalse through without a box, so it is the driver that tells it apart from
  // kAutoOk: it skips SaveAs but still returns true.
  for (int32_t status : {kAutoOk, kAutoFalse}) {
    SCOPED_TRACE(status);
    Recorder rec;
    auto book = std::make_shared<FakeObject>(&rec.calls);
    book->member("SaveAs");
    auto books = std::make_shared<FakeObject>(&rec.calls);
    // The workbook is returned with either status, so a missing SaveAs can only come from the
    // status.
    books->member("Add", {status, AutoValue::Object(book)});
    auto app = std::make_shared<FakeObject>(&rec.calls);
    app->member("Visible").member("Workbooks", books);
    ExcelDriver driver;
    attach(driver, app);
    EXPECT_TRUE(driver.create_and_save("/d/sheet.xlsx"));
    std::vector<std::string> want = {"Visible 4(i4:1) named:-3", "Workbooks 2()", "Add 1()"};
    if (status == kAutoOk) want.push_back("SaveAs 1(str:/d/sheet.xlsx)");
    EXPECT_EQ(rec.calls, want);
  }
}

TEST(ExcelDriver, OpenKeepsTheWorkbookAndItsWorksheets) {
  Recorder rec;
  auto sheets = std::make_shared<FakeObject>(&rec.calls);
  auto book = std::make_shared<FakeObject>(&rec.calls);
  // The fake compares names exactly, so the driver must ask for WorkSheets with this capital S.
  book->member("WorkSheets", sheets);
  auto books = std::make_shared<FakeObject>(&rec.calls);
  books->member("Open", book);
  auto app = std::make_shared<FakeObject>(&rec.calls);
  app->member("Visible").member("Workbooks", books);
  ExcelDriver driver;
  attach(driver, app);

  // An empty path touches nothing.
  EXPECT_FALSE(driver.open_document(""));
  // The one entry is the Visible call made by attach.
  EXPECT_EQ(rec.calls.size(), 1u);

  EXPECT_TRUE(driver.open_document("/d/sheet.xls"));
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Visible 4(i4:1) named:-3", "Workbooks 2()",
                                                 "Open 1(str:/d/sheet.xls)", "WorkSheets 2()"}));
  // These compare pointers: the driver must hold the very objects that Open and WorkSheets
  // returned.
  EXPECT_EQ(driver.workbook(), book);
  EXPECT_EQ(driver.sheets(), sheets);
  // end has to let go of the workbook and sheets too, not just the application.
  driver.end();
  EXPECT_EQ(driver.application(), nullptr);
  EXPECT_EQ(driver.workbook(), nullptr);
  EXPECT_EQ(driver.sheets(), nullptr);
}
}  // namespace
