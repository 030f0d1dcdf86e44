// The checks of the setup dialogs: empty keys, the default user, and deleting a printer or a
// paper that workstations still use.
#include <QLineEdit>
#include <QListWidget>

#include "setup/paper_dialogs.h"
#include "setup/printer_dialogs.h"
#include "setup/users_dialogs.h"
#include "setup/wkst_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"

using namespace store;
using namespace setup;

namespace bmtest {
namespace {

// The fixture supplies what these tests lean on: boxes collects the message boxes shown, answers
// holds the replies to give them, and records() and bytes() read a data file back.
class ChecksTest : public SetupTest {};

TEST_F(ChecksTest, EmptyKeyIsRefusedWithItsOwnMessage) {
  struct Case {
    const char* table;
    const char* data;
    // The object names of two edits: the key, and another one that gets text so that the key is
    // the only thing left to refuse.
    int key;
    int field;
    const char* text;
    // Each table has its own dialog class, so the case carries a function that makes it; true
    // means a new record.
    std::function<std::unique_ptr<ItemDialog>(TableHandle)> make;
  } cases[] = {
      {"paper.t", "paper", 10013, 10014, "Kan inte utföra: Namn får inte vara tomt",
       [](TableHandle t) { return std::make_unique<PaperItemDialog>(t, true); }},
      {"printer.t", "printer", 10031, 10032, "Kan inte utföra: Namn får inte vara tomt",
       [](TableHandle t) { return std::make_unique<PrinterItemDialog>(t, true); }},
      {"wkst.t", "wkst", 10043, 10044, "Kan inte utföra: Arbetsstations-id får inte vara tomt",
       [](TableHandle t) { return std::make_unique<WorkstationItemDialog>(t, true); }},
  };
  for (const Case& c : cases) {
    for (const char* key : {"", "   "}) {  // blanks are only the padding of a field
      SCOPED_TRACE(std::string(c.table) + " [" + key + "]");
      // Both loops share the fixture's list, so it is emptied each round and the size check below
      // counts this round's box alone.
      boxes.clear();
      // Taken before OK is pressed; comparing the whole file afterwards shows that a refusal
      // writes nothing, not even a changed header.
      std::string before = bytes(c.data);
      auto d = c.make(tb_open(c.table));
      d->show();
      ctl<QLineEdit>(d.get(), c.key)->setText(key);
      QTest::keyClicks(ctl<QLineEdit>(d.get(), c.field), "something");
      click(d.get(), SetupButtonId::kIdOk);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, platform_text(c.text));
      EXPECT_EQ(boxes[0].caption, "");
      // A refusal leaves the dialog open with the focus back in the key, so the user can go on
      // typing, and the result code still says that nothing was stored.
      EXPECT_TRUE(d->isVisible());
      EXPECT_EQ(d->focusWidget(), ctl<QLineEdit>(d.get(), c.key));
      EXPECT_EQ(bytes(c.data), before);
      EXPECT_EQ(d->result_code(), ItemResult::kItemNothing);
    }
  }
}

TEST_F(ChecksTest, AnEmptyUserIdMakesTheDefaultUserOnceAndOnlyWhenSaidSo) {
  // The users dialog lists the workstations, so their table has to be open before a UserItemDialog
  // is made.
  tb_open("wkst.t");
  TableHandle users = tb_open("users.t");
  // Fills in the description only and leaves the id edit 10065 untouched. The return value is true
  // while the dialog is still open after OK, which means the record was not accepted.
  auto add = [&](const std::string& info) {
    UserItemDialog d(users, true);
    d.show();
    QTest::keyClicks(ctl<QLineEdit>(&d, 10066), QString::fromStdString(info));
    click(&d, SetupButtonId::kIdOk);
    return d.isVisible();
  };
  // No: nothing is written and the id is still to be given.
  answers = {platform::BoxAnswer::kBoxNo};
  EXPECT_TRUE(add("Everybody else"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::YesNo);
  // The installation starts with three users, so three means the No wrote nothing and four below
  // means one was added.
  EXPECT_EQ(records("users").size(), 3u);
  // Yes: the default user.
  boxes.clear();
  answers = {platform::BoxAnswer::kBoxYes};
  EXPECT_FALSE(add("Everybody else"));
  std::vector<Record> r = records("users");
  ASSERT_EQ(r.size(), 4u);
  // The new record comes last, at index 3, with its id stored empty.
  EXPECT_EQ(r[3]["ID"], "");
  EXPECT_EQ(r[3]["INFO"], "Everybody else");
  // A second one is refused for what it is, not as a duplicate, and nothing is asked.
  boxes.clear();
  EXPECT_TRUE(add("Another"));
  // Exactly one box, the refusal: a yes/no question before it would have made two.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, platform_text("Kan inte utföra: standardanvändaren (den med tomt Användar-id) finns redan"));
  EXPECT_EQ(records("users").size(), 4u);
}

TEST_F(ChecksTest, DeletingWhatWorkstationsUseNamesThemFirst) {
  struct Case {
    bool printers;
    int row;
    std::string note;  // before the question; empty when nothing uses it
  } cases[] = {
      {true, 0, "Skrivaren används av arbetsstationerna DEMO."},        // ZEBRA: DEMO twice
      {true, 1, "Skrivaren används av arbetsstationerna DEMO, SHIP."},  // LASER
      {true, 3, ""},                                                    // STD
      {false, 0, "Pappret används av arbetsstationerna DEMO, SHIP."},   // LABEL100
      {false, 2, ""},                                                   // SHEET
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.printers) + " " + std::to_string(c.row));
    boxes.clear();
    // Both lists are handled through their common base class, so the steps below are the same for
    // printers and papers.
    std::unique_ptr<ListDialog> d;
    if (c.printers)
      d = std::make_unique<PrintersListDialog>();
    else
      d = std::make_unique<PapersListDialog>();
    d->show();
    QListWidget* list = d->list();
    list->setCurrentRow(c.row);
    // The question quotes the line as the list displays it, so the expected text is built from the
    // list item and not from the record's key.
    std::string shown_line = platform_text(list->item(c.row)->text().toStdString());
    // No keeps the record, so the count stays at four and a case never changes the data that a
    // later one counts on.
    answers = {platform::BoxAnswer::kBoxNo};
    click(d.get(), SetupButtonId::kIdDelete);
    ASSERT_EQ(boxes.size(), 1u);
    std::string question = "Do you want to delete '" + shown_line + "' from the list? (Cannot be undone)";
    // With a note, the box holds the note, an empty line and the question; row 3 of the printers
    // has none and gets the question alone.
    EXPECT_EQ(boxes[0].text, c.note.empty() ? question : platform_text(c.note) + "\n\n" + question);
    EXPECT_EQ(boxes[0].default_answer, int(platform::BoxAnswer::kBoxNo));
    EXPECT_EQ(list->count(), 4);
  }
}

}  // namespace
}  // namespace bmtest
