// OfficeDebugDialog on Qt Widgets: two read-only text boxes, OK and Cancel, and About.
#include "office/debug_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/events.h"
#include "platform/text_utf8.h"

namespace office {

namespace {
QString qt(const std::string& s) { return QString::fromStdString(platform::display_text(s)); }

class OfficeDebugDialog : public QDialog {
 public:
  // Each widget gets the dialog as parent, so Qt deletes them with it and the bare new needs no
  // delete.
  OfficeDebugDialog(const std::string& arguments, const std::string& values) {
    setWindowTitle("BrWdActivity");
    auto* layout = new QVBoxLayout(this);
    for (const std::string* text : {&arguments, &values}) {
      auto* box = new QPlainTextEdit(qt(*text), this);
      box->setReadOnly(true);
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* about = buttons->addButton(qt("&About BrWdActivity..."), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A HelpRole button triggers neither accepted nor rejected, so About needs its own connection
    // and leaves the dialog open.
    connect(about, &QPushButton::clicked, this,
            [this] { QMessageBox::about(this, "About BrWdActivity", "BrWdActivity Version 1.0"); });
    layout->addWidget(buttons);
    resize(476, 284);
  }
};
}  // namespace

void office_debug_dialog(const std::string& arguments, const std::string& values) {
  // The tests run left to right: the GUI is started only when events are ready and not headless,
  // and a failed start also ends in the text output. No widget may be built before this has
  // passed.
  if (!platform::ev_ready() || platform::ev_headless() || !platform::ev_start_gui()) {
    std::string line = "dialog [BrWdActivity] " + arguments + " | " + values;
    // Line breaks become blanks so the output stays one line: "a\nb" prints as "a b".
    for (char& c : line)
      if (c == '\n') c = ' ';
    std::fprintf(stderr, "%s\n", platform::display_text(line).c_str());
    return;
  }
  OfficeDebugDialog dialog(arguments, values);
  dialog.setWindowState(Qt::WindowMinimized);
  // The result is dropped, so OK and Cancel have the same effect for the caller.
  dialog.exec();
}

}  // namespace office
