// The application objects on the office program's command line: their members, and the
// answers that make AutoWrap end the run, with /bin/true standing in for the office.
#include "office/soffice_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/test_support.h"

using namespace office;

namespace {
// Drives the application objects the way a late-bound caller does: a member name is first resolved
// to an id, then the id is invoked with a kind and arguments. The call helper joins the two steps
// and returns a single status, so one table can expect failures from either. Objects handed back
// by one call, such as Documents or Workbooks, become the targets of the next. Setting names the
// office program in the environment, so it has to be alive before an application is created.
struct Setting {
  explicit Setting(const char* value) { setenv("BM_SOFFICE", value, 1); }
  // Removes the variable rather than restoring an earlier value, so two Settings must not overlap:
  // the inner one would take the outer one's path away.
  ~Setting() { unsetenv("BM_SOFFICE"); }
};

int32_t call(const std::shared_ptr<AutoObject>& o, const std::string& member, AutoKind kind,
             const std::vector<AutoValue>& args = {}, AutoValue* result = nullptr) {
  int32_t id = 0;
  int32_t hr = o->GetIDsOfNames(member, &id);
  // A name that does not resolve ends here with the lookup's own status, and Invoke never sees the
  // unset id.
  if (hr != kAutoOk) return hr;
  std::vector<int32_t> named;
  // A put has to mark its value with this named id; the bare Invoke further down shows the refusal
  // without it.
  if (kind == AutoKind::kAutoPropertyPut) named.push_back(kDispIdPropertyPut);
  AutoValue ignored;
  return o->Invoke(id, kind, args, named, result ? result : &ignored);
}

TEST(SofficeApplication, ProgramIdentifiersAndTheOfficeProgram) {
  struct Case {
    const char* setting;
    const char* prog_id;
    bool found, created;
  } cases[] = {
      {"/bin/true", "Word.Application", true, true},      {"/bin/true", "excel.application", true, true},
      {"/bin/true", "Outlook.Application", false, false}, {"/nowhere/soffice", "Word.Application", true, false},
      {"/etc/passwd", "Word.Application", true, false},  // not a program
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + c.prog_id);
    Setting s(c.setting);
    // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
    // fails the check below.
    bool found = !c.found;
    EXPECT_EQ(soffice_create_application(c.prog_id, &found) != nullptr, c.created);
    // Found and created are separate answers: with /nowhere/soffice, Word is still found although
    // no object comes back.
    EXPECT_EQ(found, c.found);
  }
}

TEST(SofficeApplication, MembersAnswerAsTheDriversExpect) {
  Setting s("/bin/true");
  bmtest::TempDir dir;
  bool found = false;
  auto word = soffice_create_application("Word.Application", &found);
  auto excel = soffice_create_application("Excel.Application", &found);
  ASSERT_TRUE(word && excel);

  struct Case {
    const char* name;
    std::shared_ptr<AutoObject> object;
    std::string member;
    AutoKind kind;
    std::vector<AutoValue> args;
    int32_t status;
  } cases[] = {
      {"names without case", word, "visible", AutoKind::kAutoPropertyPut, {AutoValue::I4(1)}, kAutoOk},
      {"Word has no workbooks", word, "Workbooks", AutoKind::kAutoPropertyGet, {}, kAutoUnknownName},
      {"Excel has no dialogs", excel, "Dialogs", AutoKind::kAutoPropertyGet, {}, kAutoUnknownName},
      {"no quitting", word, "Quit", AutoKind::kAutoMethod, {}, kAutoUnknownName},
      {"a property is no method", word, "Documents", AutoKind::kAutoMethod, {}, kAutoMemberNotFound},
      {"no document is active yet", word, "ActiveDocument", AutoKind::kAutoPropertyGet, {}, kAutoException},
      {"a value too many", word, "Documents", AutoKind::kAutoPropertyGet, {AutoValue::I4(1)}, kAutoBadParamCount},
  };
  // These rows must run before the Open below, since the ActiveDocument row counts on no document
  // having been opened.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.object, c.member, c.kind, c.args), c.status);
  }
  // A put without its named argument is refused.
  int32_t id = 0;
  ASSERT_EQ(word->GetIDsOfNames("Visible", &id), kAutoOk);
  AutoValue r;
  // Invoked directly because the call helper would add the named id by itself.
  EXPECT_EQ(word->Invoke(id, AutoKind::kAutoPropertyPut, {AutoValue::I4(1)}, {}, &r), kAutoBadParamCount);

  // The New dialog cannot be shown: its answer is never the accepted 16-bit -1.
  AutoValue dialogs, dialog, shown;
  ASSERT_EQ(call(word, "Dialogs", AutoKind::kAutoPropertyGet, {}, &dialogs), kAutoOk);
  ASSERT_EQ(call(dialogs.object, "Item", AutoKind::kAutoMethod, {AutoValue::I4(79)}, &dialog), kAutoOk);
  ASSERT_EQ(call(dialog.object, "Show", AutoKind::kAutoMethod, {}, &shown), kAutoOk);
  EXPECT_EQ(shown.type, AutoType::kAutoI4);
  EXPECT_EQ(shown.i4, 0);

  // Opening needs an existing file and a path given as a string.
  AutoValue docs, doc, books, book;
  ASSERT_EQ(call(word, "Documents", AutoKind::kAutoPropertyGet, {}, &docs), kAutoOk);
  EXPECT_EQ(call(docs.object, "Open", AutoKind::kAutoMethod, {AutoValue::String(dir / "missing.docx")}),
            kAutoException);
  EXPECT_EQ(call(docs.object, "Open", AutoKind::kAutoMethod, {AutoValue::I4(3)}), kAutoTypeMismatch);
  // One byte that is no real document is enough: Open is expected to succeed on it.
  bmtest::write_file(dir / "there.docx", "x");
  EXPECT_EQ(call(docs.object, "Open", AutoKind::kAutoMethod, {AutoValue::String(dir / "there.docx")}, &doc), kAutoOk);
  EXPECT_EQ(doc.type, AutoType::kAutoObjectType);
  AutoValue active;
  EXPECT_EQ(call(word, "ActiveDocument", AutoKind::kAutoPropertyGet, {}, &active), kAutoOk);
  // Compares pointers, so ActiveDocument must hand out the very object that Open returned, not a
  // second one for the same file.
  EXPECT_EQ(active.object, doc.object);

  // The office writes nothing here (/bin/true), so a save is refused and leaves no file.
  ASSERT_EQ(call(excel, "Workbooks", AutoKind::kAutoPropertyGet, {}, &books), kAutoOk);
  ASSERT_EQ(call(books.object, "Add", AutoKind::kAutoMethod, {}, &book), kAutoOk);
  // /bin/true exits with success, so a clean exit alone must not count as a finished save.
  EXPECT_EQ(call(book.object, "SaveAs", AutoKind::kAutoMethod, {AutoValue::String(dir / "new.xlsx")}), kAutoException);
  // An empty path is still a string, hence an exception and not the type mismatch that a number
  // gives Open.
  EXPECT_EQ(call(book.object, "SaveAs", AutoKind::kAutoMethod, {AutoValue::String("")}), kAutoException);
  EXPECT_FALSE(bmtest::file_exists(dir / "new.xlsx"));
  // The workbook still answers after two refused saves.
  EXPECT_EQ(call(book.object, "WorkSheets", AutoKind::kAutoPropertyGet), kAutoOk);
}
}  // namespace
