// The papers list and the paper item dialog, which derives the size of one label from the
// page size and the number of labels.
#include "setup/paper_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/text.h"
#include "job/config_tables.h"
#include "setup/pictures.h"
#include "setup/slot_usage.h"
#include "store/table.h"

using namespace core;
using namespace store;
using namespace job;

namespace setup {

namespace {
constexpr int kKeyReadLen = 29;
// The numbers double as the widgets' object names: eventFilter turns a name back into a Control,
// and control finds a widget by the same id.
enum class Control {
  kName = 10013,
  kText = 10014,
  kType = 10015,
  kOrient = 10016,
  kHeight = 10017,
  kWidth = 10018,
  kDown = 10019,
  kAcross = 10020,
  kLabelHeight = 10021,
  kLabelWidth = 10022,
  kTop = 10023,
  kLeft = 10024,
  kBottom = 10026,
  kMessage = 10027,
  kOffset = 10028,
  kRight = 10029,
};
// One row here serves the loading, the length limit and the storing of an edit. Each row needs a
// line edit with its id built in the constructor, since all three loops look it up without a
// check.
struct EditField {
  Control id;
  const char* field;
};
// Every edit with its field, in the order the fields are written.
constexpr EditField kEdits[] = {
    {Control::kName, "NAME"},
    {Control::kText, "TEXT"},
    {Control::kHeight, "ROWS"},
    {Control::kWidth, "COLS"},
    {Control::kDown, "VERTNOS"},
    {Control::kAcross, "HORZNOS"},
    {Control::kLabelHeight, "VERTROWS"},
    {Control::kLabelWidth, "HORZCOLS"},
    {Control::kTop, "TMARG"},
    {Control::kLeft, "LMARG"},
    {Control::kRight, "RMARG"},
    {Control::kBottom, "BMARG"},
    {Control::kOffset, "OFFSET"},
};
}  // namespace

// A 297 mm page with 4 labels gives 74, and the odd millimetre is dropped. The count test also
// keeps the division away from zero.
long paper_label_size(long page, long count) { return count <= 0 ? 0 : page / count; }

PapersListDialog::PapersListDialog(QWidget* parent)
    : ListDialog({.resource = "PAPERS",
                  .title = tr("Papper"),
                  .display_field = "TEXT",
                  .key_field = "NAME",
                  .list_id = 10009,
                  .picture_id = 101,
                  .bitmap = "VPAPER",
                  .texts = {tr("Välj i listan härunder"),
                            tr("Du kan addera, radera och modifiera pappersinställningarna"), tr("Papper:")},
                  .mnemonics = false,
                  .detail_title = {}},
                 parent) {
  open_table(setup_table(kPaperTable));
}

QString PapersListDialog::delete_note() {
  std::string users = workstations_using_text("PP", field_text(table(), "NAME"));
  return users.empty() ? QString() : tr("Pappret används av arbetsstationerna %1.").arg(setup_qt(users));
}

int PapersListDialog::run_item(bool add) {
  // The first callback builds the dialog and the second reads its result, so the cast holds only
  // as long as the first one makes a PaperItemDialog.
  return setup_run_dialog(
      "WPAPITEM", [this, add] { return std::make_unique<PaperItemDialog>(table(), add, this); },
      [](QDialog& d) { return int(static_cast<PaperItemDialog&>(d).result_code()); });
}

PaperItemDialog::PaperItemDialog(TableHandle papers, bool add, QWidget* parent)
    : ItemDialog("WPAPITEM", tr("Papper, egenskaper"), papers, add, parent) {
  auto* grid = new QGridLayout;
  body()->addLayout(grid);
  auto edit = [this](Control id) { return setup_id(new QLineEdit(this), id); };
  auto label = [this](const QString& text) { return new QLabel(text, this); };
  int row = 0;
  QLabel* key_label = label(tr("Namn"));
  grid->addWidget(key_label, row, 0);
  QLineEdit* key = edit(Control::kName);
  key_label->setBuddy(key);
  setup_upper_case(key);
  grid->addWidget(key, row, 1);
  // Left blank at the top right.
  grid->addWidget(new PictureButton(10010, "", this), row, 3, 2, 1);
  ++row;
  grid->addWidget(label(tr("Beskrivning")), row, 0);
  grid->addWidget(edit(Control::kText), row, 1, 1, 2);
  ++row;
  grid->addWidget(label(tr("Formulärtyp")), row, 0);
  auto* type = setup_id(new QComboBox(this), Control::kType);
  type->addItems({tr("T - Termo label"), tr("L - Laser label"), tr("F - Laser form")});
  grid->addWidget(type, row, 1);
  grid->addWidget(setup_id(new QCheckBox(tr("Liggande"), this), Control::kOrient), row, 2);
  ++row;
  // Lays out two edits below each other and moves row past them. With an empty title there is no
  // heading row: the first call fills rows 3 and 4, the second puts its heading in row 5 and its
  // edits in 6 and 7.
  auto pair = [&](const QString& title, const QString& first, Control first_id, const QString& second,
                  Control second_id, const QString& unit) {
    if (!title.isEmpty()) grid->addWidget(label(title), row++, 0, 1, 3);
    grid->addWidget(label(first), row, 0);
    grid->addWidget(edit(first_id), row, 1);
    if (!unit.isEmpty()) grid->addWidget(label(unit), row, 2);
    ++row;
    grid->addWidget(label(second), row, 0);
    grid->addWidget(edit(second_id), row, 1);
    if (!unit.isEmpty()) grid->addWidget(label(unit), row, 2);
    ++row;
  };
  pair({}, tr("Höjd"), Control::kHeight, tr("Bredd"), Control::kWidth, tr("mm"));
  pair(tr("Antal etiketter"), tr("Vertikalt"), Control::kDown, tr("Horizontellt"), Control::kAcross, {});
  pair(tr("Storlek per etikett"), tr("Höjd"), Control::kLabelHeight, tr("Bredd"), Control::kLabelWidth, {});
  pair(tr("Marginaler, mm"), tr("Topp"), Control::kTop, tr("Vänster"), Control::kLeft, {});
  grid->addWidget(label(tr("Höger")), row, 0);
  grid->addWidget(edit(Control::kRight), row++, 1);
  grid->addWidget(label(tr("Botten")), row, 0);
  grid->addWidget(edit(Control::kBottom), row++, 1);
  grid->addWidget(setup_id(new QCheckBox(tr("Etiketten har meddelandedel"), this), Control::kMessage), row++, 0, 1, 3);
  grid->addWidget(label(tr("Offset till huvudetikett")), row, 0);
  grid->addWidget(edit(Control::kOffset), row, 1);
  grid->addWidget(label(tr("mm")), row++, 2);

  type->setCurrentIndex(0);
  if (add_mode()) {
    // The buffer is emptied before type_rules runs below, which writes TYPE into it; the other way
    // round the type would be wiped again.
    item_clear_buffer(table());
  } else {
    for (const EditField& e : kEdits) control<QLineEdit>(e.id)->setText(setup_qt(field_text(table(), e.field)));
    setup_select_starting(type, field_text(table(), "TYPE"));
    control<QCheckBox>(Control::kOrient)->setChecked(field_number(table(), "ORIENT") != 0);
    control<QCheckBox>(Control::kMessage)->setChecked(field_number(table(), "MSGAREA") != 0);
  }
  // The label sizes are limited too: a longer value would be cut when stored.
  for (const EditField& e : kEdits) setup_limit(control<QLineEdit>(e.id), table(), e.field);
  // Only these six are watched. The filter takes every watched edit that is not a label size for a
  // page size or a count, so a margin edit added here would recompute the label width.
  for (Control id : {Control::kHeight, Control::kWidth, Control::kDown, Control::kAcross, Control::kLabelHeight,
                     Control::kLabelWidth})
    control<QLineEdit>(id)->installEventFilter(this);
  // Called once by hand, because the type was selected before the signal is connected.
  type_rules();
  connect(type, &QComboBox::currentIndexChanged, this, [this] { type_rules(); });
  finish_opening(key, "NAME", kKeyReadLen);
}

void PaperItemDialog::type_rules() {
  // The first letter of the entry is the stored code, so a translation of the entries has to keep
  // T, L and F in front.
  std::string type = setup_cp(control<QComboBox>(Control::kType)->currentText().left(1));
  tb_set(table(), "TYPE", type);
  // A form has no labels. The disabled edits keep their text, and store_controls still writes it.
  bool form = type == "F";
  for (Control id : {Control::kDown, Control::kAcross, Control::kLabelHeight, Control::kLabelWidth, Control::kOffset})
    control<QLineEdit>(id)->setEnabled(!form);
  control<QCheckBox>(Control::kMessage)->setEnabled(!form);
  control<QCheckBox>(Control::kOrient)->setEnabled(type != "T");
}

void PaperItemDialog::compute_label_size(bool vertical) {
  // Both numbers come from the edits and not from the record, which gets them only in
  // store_controls. Height 297 and 4 down put 74 in VERTROWS and in the label height edit.
  long page = txt_to_long(setup_cp(control<QLineEdit>(vertical ? Control::kHeight : Control::kWidth)->text()));
  long count = txt_to_long(setup_cp(control<QLineEdit>(vertical ? Control::kDown : Control::kAcross)->text()));
  std::string size = std::to_string(paper_label_size(page, count));
  tb_set(table(), vertical ? "VERTROWS" : "HORZCOLS", size);
  control<QLineEdit>(vertical ? Control::kLabelHeight : Control::kLabelWidth)->setText(QString::fromStdString(size));
}

bool PaperItemDialog::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const Control id = Control(edit->objectName().toInt());
    long value = txt_to_long(setup_cp(edit->text()));
    if (event->type() == QEvent::FocusIn) {
      // One variable is enough for all six edits: the one losing the focus gets its FocusOut
      // before the next gets its FocusIn.
      entered_value_ = value;
    } else if (id == Control::kLabelHeight || id == Control::kLabelWidth) {
      // A positive label size typed by hand stays; a value of 0 or less is replaced by the
      // computed one.
      if (value <= 0) compute_label_size(id == Control::kLabelHeight);
    } else if (value != entered_value_) {
      // Just passing through an edit changes nothing, so a label size set by hand survives until a
      // page size or count really changes.
      compute_label_size(id == Control::kHeight || id == Control::kDown);
    }
  }
  // The event is passed on, as the edit still needs it for its cursor and selection.
  return ItemDialog::eventFilter(watched, event);
}

bool PaperItemDialog::store_controls() {
  TableHandle t = table();
  for (const EditField& e : kEdits) tb_set(t, e.field, setup_cp(control<QLineEdit>(e.id)->text()));
  tb_set(t, "TYPE", setup_cp(control<QComboBox>(Control::kType)->currentText().left(1)));
  tb_set(t, "ORIENT", control<QCheckBox>(Control::kOrient)->isChecked() ? "1" : "0");
  tb_set(t, "MSGAREA", control<QCheckBox>(Control::kMessage)->isChecked() ? "1" : "0");
  // These have no control in the dialog: every paper stored here gets the same four values.
  tb_set(t, "FIXWIDTH", "1");
  tb_set(t, "FIXHEIGHT", "1");
  tb_set(t, "MM", "1");
  tb_set(t, "FONT", "STD");
  return true;
}

}  // namespace setup
