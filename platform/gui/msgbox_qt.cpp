// The shown message box on QMessageBox.
#include <QAbstractButton>
#include <QMessageBox>
#include <vector>

#include "platform/gui/qt_gui.h"
#include "platform/msgbox.h"
#include "platform/text_utf8.h"
#include "platform/ui_language.h"

namespace platform::gui {
namespace {
// The buttons speak the language of the box's text. Qt's own translations have no Swedish
// words for them, so they are set here.
void name_buttons_in_swedish(QMessageBox& box) {
  const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } names[] = {{QMessageBox::Ok, "OK"},
               {QMessageBox::Cancel, "Avbryt"},
               {QMessageBox::Yes, "&Ja"},
               {QMessageBox::No, "&Nej"},
               {QMessageBox::Retry, "&F\u00f6rs\u00f6k igen"}};
  for (const auto& n : names)
    if (QAbstractButton* b = box.button(n.button)) b->setText(QString::fromUtf8(n.text));
}
}  // namespace

int QtGui::show_box(const BoxRequest& r) {
  QMessageBox box;
  // Qt puts the program's name on a window without a title; a box meant to have an empty
  // caption gets a blank one instead.
  QString caption = QString::fromStdString(display_text(r.caption));
  box.setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
  box.setText(QString::fromStdString(display_text(r.text)));
  switch (r.icon) {
    case BoxIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case BoxIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case BoxIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case BoxIcon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case BoxIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  struct B {
    QMessageBox::StandardButton qt;
    BoxAnswer answer;
  };
  std::vector<B> buttons;
  switch (r.buttons) {
    case BoxButtons::Ok:
      buttons = {{QMessageBox::Ok, BoxAnswer::kBoxOk}};
      break;
    case BoxButtons::OkCancel:
      buttons = {{QMessageBox::Ok, BoxAnswer::kBoxOk}, {QMessageBox::Cancel, BoxAnswer::kBoxCancel}};
      break;
    case BoxButtons::YesNo:
      buttons = {{QMessageBox::Yes, BoxAnswer::kBoxYes}, {QMessageBox::No, BoxAnswer::kBoxNo}};
      break;
    case BoxButtons::YesNoCancel:
      buttons = {{QMessageBox::Yes, BoxAnswer::kBoxYes},
                 {QMessageBox::No, BoxAnswer::kBoxNo},
                 {QMessageBox::Cancel, BoxAnswer::kBoxCancel}};
      break;
    case BoxButtons::RetryCancel:
      buttons = {{QMessageBox::Retry, BoxAnswer::kBoxRetry}, {QMessageBox::Cancel, BoxAnswer::kBoxCancel}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (auto& b : buttons) set |= b.qt;
  box.setStandardButtons(set);
  if (ui_language_swedish()) name_buttons_in_swedish(box);
  int wanted = r.default_answer ? r.default_answer : int(buttons.front().answer);
  for (auto& b : buttons)
    if (int(b.answer) == wanted) box.setDefaultButton(b.qt);
  box.setWindowModality(r.task_modal ? Qt::ApplicationModal : Qt::WindowModal);
  int result = box.exec();
  for (auto& b : buttons)
    if (b.qt == result) return int(b.answer);
  return int(msgbox_default_answer(r));
}

}  // namespace platform::gui
