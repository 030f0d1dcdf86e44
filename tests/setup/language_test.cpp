// The language of the setup window: Swedish for a Swedish locale and for none, the English
// translation for any other; the stored values and the log never follow the language.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <cstdlib>

#include "setup/client_panel.h"
#include "setup/paper_dialogs.h"
#include "setup/printer_dialogs.h"
#include "setup/table_sync.h"
#include "setup/translation.h"
#include "setup/wkst_dialogs.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"

using namespace store;
using namespace setup;

namespace bmtest {
namespace {

// The three variables are tried in the order LC_ALL, LC_MESSAGES, LANG, and the first one that has
// a value decides alone. In the row with en_GB.UTF-8 before sv_SE.UTF-8 the result is English,
// although LANG names Swedish.
TEST(SetupLanguage, ChosenFromTheMessagesLocale) {
  struct Case {
    // A null pointer stands for a variable that is not set, as getenv reports it; an empty string
    // is one that is set without a value. Both pass the choice on to the next variable.
    const char *lc_all, *lc_messages, *lang;
    SetupLanguage language;
  } cases[] = {
      {nullptr, nullptr, "sv_SE.UTF-8", SetupLanguage::Swedish},
      {nullptr, nullptr, "sv_FI", SetupLanguage::Swedish},
      {nullptr, nullptr, "en_US.UTF-8", SetupLanguage::English},
      {nullptr, nullptr, "de_DE@euro", SetupLanguage::English},
      {nullptr, nullptr, "C.UTF-8", SetupLanguage::Swedish},  // no language named: the texts as written
      {nullptr, nullptr, "POSIX", SetupLanguage::Swedish},
      {nullptr, nullptr, nullptr, SetupLanguage::Swedish},
      {"", "", "", SetupLanguage::Swedish},
      {nullptr, "en_GB.UTF-8", "sv_SE.UTF-8", SetupLanguage::English},  // LC_MESSAGES before LANG
      {"sv_SE.UTF-8", "en_GB.UTF-8", "en_US", SetupLanguage::Swedish},  // LC_ALL before both
      {"", "en_GB.UTF-8", "sv_SE", SetupLanguage::English},             // an empty one is not set
  };
  // The row number identifies a failing case, since the variables themselves may be null or the
  // same in several rows.
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    EXPECT_EQ(setup_language_from(c.lc_all, c.lc_messages, c.lang), c.language);
  }
}

// Runs with LANG=en_US.UTF-8 and the English translation installed.
class EnglishTest : public SetupTest {
 protected:
  // The environment is saved before anything in it changes, and LANG has to be in place before the
  // translation is installed, because the language is chosen from it.
  void SetUp() override {
    SetupTest::SetUp();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(name);
      // The character 0x01 marks a variable that was not set, so that TearDown can tell it from
      // one that was set to an empty value.
      saved_.push_back(v ? v : "\x01");
    }
    // Either of these would win over LANG, so a Swedish LC_ALL on the machine running the tests
    // would otherwise turn the texts Swedish.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "en_US.UTF-8", 1);
    // Checked on its own so that a translation file that was not built or found shows up as that,
    // and not as a failed installation.
    ASSERT_FALSE(setup_translation_file().empty());
    ASSERT_TRUE(setup_install_translation());
  }
  void TearDown() override {
    setup_remove_translation();
    // The names must stand in the same order as in SetUp, since saved_ is matched to them by
    // index. The loop runs over saved_, so if SetUp stopped before saving, nothing is touched.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i] == "\x01")
        unsetenv(names[i]);
      else
        setenv(names[i], saved_[i].c_str(), 1);
    }
    SetupTest::TearDown();
  }
  std::vector<std::string> saved_;
};

TEST_F(EnglishTest, TheWindowSpeaksEnglish) {
  QMainWindow window;
  ClientPanel* panel = setup_open_panel(&window);
  struct Case {
    int id;
    const char* text;
  } buttons[] = {{10000, "Users"},  {10001, "Workstations"}, {10030, "Printers"},
                 {10007, "Papers"}, {10088, "Log"},          {2, "Close"}};
  for (const Case& c : buttons) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(ctl<QPushButton>(panel, c.id)->text(), c.text);
  }
  PrintersListDialog list;
  EXPECT_EQ(list.windowTitle(), "Printers");
  EXPECT_EQ(ctl<QPushButton>(&list, 10002)->text(), "Modify");
  // This test never calls tb_open itself, so the printer table must already be open by now.
  TableHandle t = tb_find("printer.t");
  // A dialog that modifies works on the current record, so record 1 is made current and read
  // before the dialog is constructed.
  tb_setcurrent(t, 1);
  EXPECT_EQ(tb_reload(t), TbResult::kOk);
  PrinterItemDialog item(t, false);
  EXPECT_EQ(item.windowTitle(), "Printer, properties");
  EXPECT_EQ(ctl<QComboBox>(&item, 10033)->itemText(2), "2 - Choose before printing");
  EXPECT_EQ(ctl<QPushButton>(&item, SetupButtonId::kIdApply)->text(), "Apply");
  // Back to Swedish once the translation goes.
  setup_remove_translation();
  // The Swedish title is looked for in a newly made dialog; the English one above is not asked
  // again. TearDown removes the translation a second time, so removing it twice has to be
  // harmless.
  PrintersListDialog swedish;
  EXPECT_EQ(swedish.windowTitle(), "Skrivare");
}

TEST_F(EnglishTest, StoredValuesAndMessagesTheServerReadsStayTheSame) {
  // The lists' entries are translated; what they store is their first character, as before.
  TableHandle papers = tb_open("paper.t");
  {
    // The block ends the dialog's life before the stored records are examined.
    PaperItemDialog d(papers, true);
    d.show();
    ctl<QLineEdit>(&d, 10013)->setText("ENG");
    // Entry 0 reads "T - Thermal label" in English; its first character, T, is what the TYPE check
    // below expects in the file.
    ctl<QComboBox>(&d, 10015)->setCurrentIndex(0);
    EXPECT_EQ(ctl<QComboBox>(&d, 10015)->currentText(), "T - Thermal label");
    click(&d, SetupButtonId::kIdOk);
  }
  EXPECT_EQ(records("paper").back()["TYPE"], "T");
  // The test never touches the font, so STD is the value a new paper gets without any choice, and
  // it is the same in English.
  EXPECT_EQ(records("paper").back()["FONT"], "STD");
  TableHandle wkst = tb_open("wkst.t");
  // The table counts its records from 1 and the vector from records() counts from 0, so record 2
  // here is index 1 below.
  tb_setcurrent(wkst, 2);
  EXPECT_EQ(tb_reload(wkst), TbResult::kOk);
  {
    WorkstationItemDialog d(wkst, false);
    d.show();
    // A translated entry that stands for no choice is on display while the record is saved through
    // another field.
    EXPECT_EQ(ctl<QComboBox>(&d, 10056)->currentText(), "--- Not used ---");
    QTest::keyClicks(ctl<QLineEdit>(&d, 10044), "!");
    click(&d, SetupButtonId::kIdOk);
  }
  EXPECT_EQ(records("wkst")[1]["INFO"], "Shipping desk!");
  // The delete question is the system's own text in any language.
  PapersListDialog list;
  list.show();
  list.list()->setCurrentRow(2);
  // No leaves the paper in the table; only the wording of the question matters here.
  answers = {platform::BoxAnswer::kBoxNo};
  click(&list, SetupButtonId::kIdDelete);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "Do you want to delete 'Laser label sheet' from the list? (Cannot be undone)");
}

TEST_F(EnglishTest, TheBoxesAboutOtherWindowsSpeakEnglish) {
  setup_ask_overwrite("A4");
  setup_ask_save_again("A4");
  setup_tell_gone("A4");
  // Each of the three calls shows one box, and they are checked in the order of the calls.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text,
            "The record 'A4' has been changed in another window since you opened it. Do you want to overwrite that "
            "change with your details? (Cannot be undone)");
  EXPECT_EQ(boxes[1].text,
            "The record 'A4' has been deleted in another window since you opened it. Do you want to save it again?");
  EXPECT_EQ(boxes[2].text, "The record 'A4' no longer exists: it has been deleted in another window.");
  // This one returns its text for the caller to display, so it is compared directly and not
  // through boxes.
  EXPECT_EQ(setup_changed_note("A4"), "The record 'A4' has been changed in another window since the list was read.");
}

}  // namespace
}  // namespace bmtest
