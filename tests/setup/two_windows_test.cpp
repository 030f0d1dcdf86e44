// Two setup windows on one data folder: the other window is this test program started again,
// its own QApplication and its own tables, acting through its dialogs while this one's are open.
#include <QLineEdit>
#include <QListWidget>
#include <cstdlib>
#include <filesystem>

#include "app/context.h"
#include "app/logical_dirs.h"
#include "setup/list_dialog.h"
#include "setup/paper_dialogs.h"
#include "setup/table_sync.h"
#include "setup/user_prop_dialog.h"
#include "store/table.h"
#include "tests/setup/setup_fixture.h"

using namespace core;
using namespace store;
using namespace setup;

namespace bmtest {
namespace {

constexpr const char* kTaskVar = "BM_OTHER_WINDOW";

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Runs a modal dialog's steps as soon as it shows, in the other window's process.
void on_dialog(std::function<void(QDialog*)> step) {
  setup_set_dialog_hook([step](QDialog* d) {
    auto once = step;  // the hook goes with the call below
    setup_set_dialog_hook({});
    once(d);
  });
}

// The other window: BM_OTHER_WINDOW names what it does (add, set, delete: a paper by its name;
// prop: the standard host), in the data folder BM_OTHER_DIR. Skipped in a normal run.
TEST(OtherWindow, Acts) {
  const std::string task = env(kTaskVar), key = env("BM_OTHER_KEY"), text = env("BM_OTHER_TEXT");
  if (task.empty()) GTEST_SKIP() << "the other window of the two-window tests";
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  app_release();
  app();
  for (int i = 0; i < AppContext::kDirectoryCount; ++i) ld_set(i, env("BM_OTHER_DIR"));
  ASSERT_NE(platform::ev_start_gui(), nullptr);
  platform::msgbox_set_answerer([](const platform::BoxRequest& r) {
    std::fprintf(stderr, "other window's box: %s\n", r.text.c_str());
    return platform::BoxAnswer::kBoxYes;
  });
  if (task == "prop") {
    UserPropDialog d;
    d.show();
    ctl<QLineEdit>(&d, 10120)->setText(QString::fromStdString(text));
    click(&d, SetupButtonId::kIdOk);
  } else {
    PapersListDialog list;
    list.show();
    int row = setup_find_key(list.table(), "NAME", key) - 1;
    if (task != "add") {
      ASSERT_GE(row, 0) << key;
      list.list()->setCurrentRow(row);
    }
    if (task == "delete") {
      click(&list, SetupButtonId::kIdDelete);
    } else {
      on_dialog([&](QDialog* d) {
        if (task == "add") ctl<QLineEdit>(d, 10013)->setText(QString::fromStdString(key));
        ctl<QLineEdit>(d, 10014)->setText(QString::fromStdString(text));
        click(d, SetupButtonId::kIdOk);
      });
      click(&list, task == "add" ? SetupButtonId::kIdAdd : SetupButtonId::kIdModify);
    }
  }
  app_release();
}

class TwoWindowsTest : public SetupTest {
 protected:
  // The other window does task and ends; its texts are UTF-8.
  void other_window(const std::string& task, const std::string& key, const std::string& text = {}) {
    RunOptions o;
    o.env = {{kTaskVar, task}, {"BM_OTHER_DIR", ctx.dir()}, {"BM_OTHER_KEY", key}, {"BM_OTHER_TEXT", text}};
    o.cwd = ctx.dir();
    RunResult r = run(std::filesystem::read_symlink("/proc/self/exe"), {"--gtest_filter=OtherWindow.Acts"}, o);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out << r.err;
  }
  // Puts a data file in place as a save does (a new file renamed over the old one), so that
  // the window sees a file of its own, however soon after the last save.
  void put_file(const std::string& table, const std::string& bytes) {
    write_file(data_file(table) + ".new", bytes);
    std::filesystem::rename(data_file(table) + ".new", data_file(table));
  }
  std::vector<std::string> paper_names() const {
    std::vector<std::string> names;
    for (const Record& r : records("paper")) names.push_back(r.at("NAME"));
    return names;
  }
  // The description of a paper on disk (UTF-8), "(none)" when there is no such paper.
  std::string paper_text(const std::string& name) const {
    for (const Record& r : records("paper"))
      if (r.at("NAME") == name) return r.count("TEXT") ? platform::cp1252_to_utf8(r.at("TEXT")) : "";
    return "(none)";
  }
  static QStringList lines(const ListDialog& list) {
    QStringList out;
    for (int i = 0; i < list.list()->count(); ++i) out << list.list()->item(i)->text();
    return out;
  }
  std::string box_text(size_t i) const { return i < boxes.size() ? platform::cp1252_to_utf8(boxes[i].text) : ""; }
};

TEST_F(TwoWindowsTest, BothWindowsAddTheirRecords) {
  PapersListDialog list;
  list.show();
  script({[&](QDialog* d) {
    // The other window adds its paper while this one's item dialog is open.
    other_window("add", "B5", "B5 från andra fönstret");
    // The duplicate check sees the record on disk, whatever case the id is typed in.
    ctl<QLineEdit>(d, 10013)->setText("b5");
    click(d, SetupButtonId::kIdOk);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(box_text(0), kDuplicateIdText);
    ctl<QLineEdit>(d, 10013)->setText("A5");
    ctl<QLineEdit>(d, 10014)->setText("A5 från det här fönstret");
    click(d, SetupButtonId::kIdOk);
  }});
  click(&list, SetupButtonId::kIdAdd);
  EXPECT_EQ(paper_names(), (std::vector<std::string>{"LABEL100", "A4", "SHEET", "ODD", "B5", "A5"}));
  EXPECT_EQ(paper_text("B5"), "B5 från andra fönstret");
  EXPECT_EQ(lines(list).size(), 6);
  EXPECT_EQ(list.list()->currentItem()->text(), "A5 från det här fönstret");
  // And the other way round: this window's paper stays when the other adds one more.
  other_window("add", "C5", "C5");
  EXPECT_EQ(paper_names().size(), 7u);
  EXPECT_EQ(paper_text("A5"), "A5 från det här fönstret");
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(TwoWindowsTest, TheListFollowsTheOtherWindow) {
  PapersListDialog list;
  list.show();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
  list.list()->setCurrentRow(2);
  // When the window comes to the front again.
  other_window("add", "B5", "B5");
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&list, &activate);
  EXPECT_EQ(lines(list).size(), 5);
  EXPECT_EQ(list.list()->currentRow(), 2);
  // By itself, a second or so after the other window's save; the selection stays on its record.
  other_window("delete", "A4");
  EXPECT_EQ(lines(list).size(), 5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return lines(list).size() == 4; }, 3 * kListWatchMs));
  EXPECT_FALSE(lines(list).contains("A4 form"));
  EXPECT_EQ(list.list()->currentItem()->text(), "Laser label sheet");
  EXPECT_EQ(txt_trim_right(tb_get(list.table(), "NAME")), "SHEET");
}

// What the other window saved meanwhile decides what Modifiera and Radera do.
TEST_F(TwoWindowsTest, RecordsTheOtherWindowDeletedCannotBeOpened) {
  for (SetupButtonId button : {SetupButtonId::kIdModify, SetupButtonId::kIdDelete}) {
    SCOPED_TRACE(int(button));
    boxes.clear();
    PapersListDialog list;
    list.show();
    std::string name = button == SetupButtonId::kIdModify ? "A4" : "SHEET";
    list.list()->setCurrentRow(setup_find_key(list.table(), "NAME", name) - 1);
    other_window("delete", name);
    click(&list, button);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(box_text(0), "Posten '" + name + "' finns inte längre: den har tagits bort i ett annat fönster.");
    EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Exclamation);
    EXPECT_FALSE(lines(list).contains(button == SetupButtonId::kIdModify ? "A4 form" : "Laser label sheet"));
  }
  EXPECT_EQ(paper_names(), (std::vector<std::string>{"LABEL100", "ODD"}));
  EXPECT_TRUE(shown.empty());
}

// An OK over a record another window changed or deleted since the dialog read it asks; Yes
// writes this window's record in its place, No keeps the other's and goes back to the list.
TEST_F(TwoWindowsTest, AnOkOverTheOtherWindowsChangeAsks) {
  const std::string original = read_file(data_file("paper"));
  struct Case {
    const char* other;  // what the other window does to A4 meanwhile
    platform::BoxAnswer answer;
    const char* question;
    std::vector<std::string> names;
    const char* text;  // A4's on disk afterwards
  } cases[] = {
      {"set", platform::BoxAnswer::kBoxYes, "har ändrats", {"LABEL100", "A4", "SHEET", "ODD"}, "A4 här"},
      {"set", platform::BoxAnswer::kBoxNo, "har ändrats", {"LABEL100", "A4", "SHEET", "ODD"}, "A4 där"},
      {"delete", platform::BoxAnswer::kBoxYes, "har tagits bort", {"LABEL100", "SHEET", "ODD", "A4"}, "A4 här"},
      {"delete", platform::BoxAnswer::kBoxNo, "har tagits bort", {"LABEL100", "SHEET", "ODD"}, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.other) + (c.answer == platform::BoxAnswer::kBoxYes ? " yes" : " no"));
    put_file("paper", original);
    boxes.clear();
    answers = {c.answer};
    PapersListDialog list;
    list.show();
    list.list()->setCurrentRow(1);
    bool closed_by_ok = false;
    script({[&](QDialog* d) {
      ctl<QLineEdit>(d, 10014)->setText("A4 här");
      other_window(c.other, "A4", "A4 där");
      click(d, SetupButtonId::kIdOk);
      closed_by_ok = !d->isVisible();
    }});
    click(&list, SetupButtonId::kIdModify);
    EXPECT_TRUE(closed_by_ok);
    ASSERT_EQ(boxes.size(), 1u);
    std::string question =
        c.other == std::string("set")
            ? "Posten 'A4' har ändrats i ett annat fönster sedan du öppnade den. Vill du skriva över "
              "den ändringen med dina uppgifter? (Kan inte ångras)"
            : "Posten 'A4' har tagits bort i ett annat fönster sedan du öppnade den. Vill du spara "
              "den igen?";
    EXPECT_EQ(box_text(0), question);
    EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(boxes[0].default_answer, int(platform::BoxAnswer::kBoxNo));
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(paper_names(), c.names);
    EXPECT_EQ(paper_text("A4"), c.text);
    // The list shows what is on disk, the record (when there is one) selected.
    EXPECT_EQ(lines(list).size(), int(c.names.size()));
    if (c.text != std::string("(none)")) {
      EXPECT_EQ(list.list()->currentItem()->text(), QString::fromUtf8(c.text));
    }
  }
}

TEST_F(TwoWindowsTest, AnOkWithoutChangesKeepsTheOtherWindowsVersion) {
  // The other window's first save gives A4 every field the dialog writes.
  other_window("set", "A4", "A4 först");
  PapersListDialog list;
  list.show();
  list.list()->setCurrentRow(1);
  script({[&](QDialog* d) {
    other_window("set", "A4", "A4 där");
    click(d, SetupButtonId::kIdOk);
  }});
  click(&list, SetupButtonId::kIdModify);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(paper_text("A4"), "A4 där");
  EXPECT_EQ(list.list()->currentItem()->text(), "A4 där");
}

TEST_F(TwoWindowsTest, ADeleteOfTheOtherWindowsChangeAsks) {
  const std::string original = read_file(data_file("paper"));
  for (platform::BoxAnswer answer : {platform::BoxAnswer::kBoxYes, platform::BoxAnswer::kBoxNo}) {
    SCOPED_TRACE(int(answer));
    put_file("paper", original);
    boxes.clear();
    answers = {answer};
    PapersListDialog list;
    list.show();
    list.list()->setCurrentRow(1);
    other_window("set", "A4", "A4 där");
    click(&list, SetupButtonId::kIdDelete);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(box_text(0),
              "Posten 'A4' har ändrats i ett annat fönster sedan listan lästes.\n\nPappret används av "
              "arbetsstationerna DEMO.\n\nDo you want to delete 'A4 där' from the list? (Cannot be undone)");
    EXPECT_EQ(paper_text("A4"), answer == platform::BoxAnswer::kBoxYes ? "(none)" : "A4 där");
    EXPECT_EQ(lines(list).size(), answer == platform::BoxAnswer::kBoxYes ? 3 : 4);
  }
}

// OK without a change of this window's keeps what another window saved; so does a No.
TEST_F(TwoWindowsTest, TheStandardPropertiesAskToo) {
  struct Case {
    bool edit;
    platform::BoxAnswer answer;
    size_t asked;
    const char* host;
  } cases[] = {{true, platform::BoxAnswer::kBoxYes, 1, "här.example"},
               {true, platform::BoxAnswer::kBoxNo, 1, "där.example"},
               {false, platform::BoxAnswer::kBoxYes, 0, "där.example"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << int(c.answer));
    put_file("tovsetup",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<tabledata name=\"tovsetup\" recordcount=\"1\">\n"
             "<record>\n<URLSITE>start.example</URLSITE>\n<IMPID>UPLOAD</IMPID>\n</record>\n</tabledata>\n");
    boxes.clear();
    answers = {c.answer};
    UserPropDialog d;
    d.show();
    if (c.edit) ctl<QLineEdit>(&d, 10120)->setText("här.example");
    other_window("prop", "", "där.example");
    click(&d, SetupButtonId::kIdOk);
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(boxes.size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(box_text(0),
                "Posten 'Standard egenskaper' har ändrats i ett annat fönster sedan du öppnade den. Vill du skriva "
                "över den ändringen med dina uppgifter? (Kan inte ångras)");
    }
    std::vector<Record> all = records("tovsetup");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["URLSITE"], platform_text(c.host));
  }
}

}  // namespace
}  // namespace bmtest
