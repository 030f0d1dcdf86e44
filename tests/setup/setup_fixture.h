// A data directory holding the configuration tables of tests/data/setup, the offscreen Qt
// platform, and scripted users for the dialogs, message boxes and the print dialog.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/text.h"
#include "platform/events.h"
#include "platform/msgbox.h"
#include "platform/printdialog.h"
#include "platform/text_utf8.h"
#include "setup/setup_dialog.h"
#include "store/table.h"
#include "tests/support/test_support.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace bmtest {

using Record = std::map<std::string, std::string>;

// The records of an XML data file as they stand on disk (fields left out are empty).
inline std::vector<Record> disk_records(const std::string& path) {
  std::vector<Record> out;
  if (!file_exists(path)) return out;
  std::string text = read_file(path);
  static const std::regex record(R"(<record>([\s\S]*?)</record>)");
  static const std::regex field(R"(<(\w+)>([^<]*)</\1>)");
  for (auto r = std::sregex_iterator(text.begin(), text.end(), record); r != std::sregex_iterator(); ++r) {
    Record rec;
    std::string body = (*r)[1];
    for (auto f = std::sregex_iterator(body.begin(), body.end(), field); f != std::sregex_iterator(); ++f)
      rec[(*f)[1]] = (*f)[2];
    out.push_back(rec);
  }
  return out;
}

// A text of the source (UTF-8) as the boxes and tables hold it (Windows-1252).
inline std::string platform_text(const std::string& utf8) { return platform::utf8_to_cp1252(utf8); }

template <class W>
W* ctl(const QWidget* dialog, setup::ControlId id) {
  W* w = dialog ? dialog->findChild<W*>(QString::number(id.value)) : nullptr;
  EXPECT_NE(w, nullptr) << "no control " << id.value;
  return w;
}

// Clicks a button as the user would (the button must be enabled to act).
inline void click(const QWidget* dialog, setup::ControlId id) {
  if (auto* b = ctl<QPushButton>(dialog, id)) QTest::mouseClick(b, Qt::LeftButton);
}

class SetupTest : public ::testing::Test {
 protected:
  using Step = std::function<void(QDialog*)>;

  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The key of the protected passwords lives in the test's folder.
    make_dirs(ctx / "config");
    setenv("XDG_CONFIG_HOME", (ctx / "config").c_str(), 1);
    ASSERT_NE(platform::ev_start_gui(), nullptr);
    for (const auto& e : std::filesystem::directory_iterator(std::string(BM_TEST_DATA) + "/setup"))
      std::filesystem::copy_file(e.path(), ctx / e.path().filename().string());
    platform::msgbox_set_answerer([this](const platform::BoxRequest& r) {
      boxes.push_back(r);
      platform::BoxAnswer a = answers.empty() ? platform::BoxAnswer::kBoxNo : answers.front();
      if (!answers.empty()) answers.pop_front();
      return a;
    });
    setup::setup_set_dialog_hook([this](QDialog* d) {
      shown.push_back(d->objectName().toStdString());
      if (steps.empty()) {
        ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
        d->reject();
        return;
      }
      Step s = std::move(steps.front());
      steps.pop_front();
      s(d);
      // A dialog that a step left open would hold the test for ever.
      QTimer::singleShot(3000, d, [d] {
        if (!d->isVisible()) return;
        ADD_FAILURE() << "dialog " << d->objectName().toStdString() << " was left open";
        d->reject();
      });
    });
  }

  void TearDown() override {
    setup::setup_set_dialog_hook({});
    platform::msgbox_set_answerer({});
    platform::printdialog_set_answerer({});
    EXPECT_TRUE(steps.empty()) << steps.size() << " dialog steps were not used";
  }

  // The next dialogs to show are handled by these steps, in turn.
  void script(std::vector<Step> s) { steps.assign(s.begin(), s.end()); }

  // A dialog of the item dialog kind D on record n of the description file (loaded once),
  // shown.
  template <class D>
  std::unique_ptr<D> item_on(const char* description, int n) {
    store::TableHandle t = store::tb_find(description) ? store::tb_find(description) : store::tb_open(description);
    store::tb_setcurrent(t, n);
    EXPECT_EQ(store::tb_reload(t), store::TbResult::kOk);
    auto d = std::make_unique<D>(t, false);
    d->show();
    return d;
  }

  std::string data_file(const std::string& table) const { return ctx / (table + ".tab.xml"); }
  std::vector<Record> records(const std::string& table) const { return disk_records(data_file(table)); }
  std::string bytes(const std::string& table) const {
    return file_exists(data_file(table)) ? read_file(data_file(table)) : std::string();
  }

  ScopedContext ctx;
  std::vector<platform::BoxRequest> boxes;
  std::deque<platform::BoxAnswer> answers;
  std::deque<Step> steps;
  std::vector<std::string> shown;
};

}  // namespace bmtest
