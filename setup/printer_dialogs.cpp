// The printers list and the printer item dialog: the standard printer, a chosen queue
// (optionally in its own language) or a printer chosen before printing.
#include "setup/printer_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "job/config_tables.h"
#include "output/printer_select.h"
#include "store/table.h"

namespace {
constexpr int kKeyReadLen = 29;

std::string first_char(const QComboBox* list) {
  QString t = list->currentText();
  return t.isEmpty() ? std::string() : setup_cp(t.left(1));
}
}  // namespace

PrintersListDialog::PrintersListDialog(QWidget* parent)
    : ListDialog({.resource = "WPRI",
                  .title = QString::fromUtf8("Skrivare"),
                  .display_field = "TEXT",
                  .key_field = "NAME",
                  .list_id = 10035,
                  .picture_id = 101,
                  .bitmap = "VPRINT",
                  .texts = {QString::fromUtf8("Välj i listan härunder"),
                            QString::fromUtf8("Du kan addera, radera och modifiera"), QString::fromUtf8("Skrivare:")},
                  .mnemonics = false},
                 parent) {
  auto* manage = setup_id(new QPushButton(QString::fromUtf8("Hantera skrivare"), this), 10090);
  manage->setEnabled(false);
  extra_buttons()->addWidget(manage);
  open_table(setup_table(kPrinterTable));
}

int PrintersListDialog::run_item(bool add) {
  return setup_run_dialog(
      "WPRITEM", [this, add] { return std::make_unique<PrinterItemDialog>(table(), add, this); },
      [](QDialog& d) { return static_cast<PrinterItemDialog&>(d).result_code(); });
}

PrinterItemDialog::PrinterItemDialog(Table* printers, bool add, QWidget* parent)
    : ItemDialog("WPRITEM", QString::fromUtf8("Skrivare, egenskaper"), printers, add, parent) {
  auto* form = new QFormLayout;
  body()->addLayout(form);
  QLineEdit* key = setup_id(new QLineEdit(this), 10031);
  setup_upper_case(key);
  form->addRow(QString::fromUtf8("Namn"), key);
  auto* text = setup_id(new QLineEdit(this), 10032);
  form->addRow(QString::fromUtf8("Beskrivning"), text);
  auto* kind = setup_id(new QComboBox(this), 10033);
  kind->addItems({"0 - Standard skrivare", "1 - Specifik skrivare", QString::fromUtf8("2 - Välj före utskrift")});
  form->addRow(QString::fromUtf8("Typ"), kind);
  auto* choose =
      setup_id(new QPushButton(QString::fromUtf8("Klicka här för att välja en windows-skrivare"), this), 10036);
  choose->setAutoDefault(false);
  form->addRow(QString(), choose);
  auto* device = setup_id(new QLineEdit(this), 10041);
  device->setReadOnly(true);
  form->addRow(QString::fromUtf8("Enhet"), device);
  auto* passthru =
      setup_id(new QCheckBox(QString::fromUtf8("Använd skrivarens inbyggda språk (passthru)"), this), 10042);
  form->addRow(QString(), passthru);
  auto* language = setup_id(new QComboBox(this), 10039);
  language->addItems({"0 - Text", "1 - Zebra / ZPL", "2 - Eltron / EPL"});
  form->addRow(QString::fromUtf8("Skrivartyp"), language);
  auto* filter = setup_id(new QComboBox(this), 10040);
  filter->addItems({"0 - No filter", "2 - ANSI to OEM", "7 - ANSI to OEM Special"});
  form->addRow(QString::fromUtf8("Teckenfilter"), filter);
  auto* advanced = setup_id(new QPushButton(QString::fromUtf8("Avancerat"), this), 10034);
  advanced->setEnabled(false);
  form->addRow(QString(), advanced);

  kind->setCurrentIndex(0);
  language->setCurrentIndex(0);
  filter->setCurrentIndex(0);
  if (add_mode()) {
    item_clear_buffer(table());
  } else {
    key->setText(setup_qt(field_text(table(), "NAME")));
    text->setText(setup_qt(field_text(table(), "TEXT")));
    device->setText(setup_qt(field_text(table(), "DEVICE")));
    setup_select_starting(kind, field_text(table(), "PRTYPE"));
    setup_select_starting(language, field_text(table(), "TYPE"));
    setup_select_starting(filter, field_text(table(), "FILTERTYPE"));
    passthru->setChecked(field_number(table(), "PASSTHRU") != 0);
  }
  setup_limit(key, table(), "NAME");
  setup_limit(text, table(), "TEXT");
  enable_controls();
  connect(kind, &QComboBox::currentIndexChanged, this, [this] { enable_controls(); });
  connect(passthru, &QCheckBox::toggled, this, [this] { enable_controls(); });
  connect(choose, &QPushButton::clicked, this, [this] { choose_printer(); });
  finish_opening(key, "NAME", kKeyReadLen);
}

void PrinterItemDialog::enable_controls() {
  bool specific = control<QComboBox>(10033)->currentText().startsWith('1');
  control<QPushButton>(10036)->setEnabled(specific);
  control<QCheckBox>(10042)->setEnabled(specific);
  bool own_language = control<QCheckBox>(10042)->isChecked();
  control<QComboBox>(10039)->setEnabled(own_language);
  control<QComboBox>(10040)->setEnabled(own_language);
}

void PrinterItemDialog::choose_printer() {
  Table* t = table();
  std::string answer = field_text(t, "DEVICE") + "," + field_text(t, "DRIVER") + "," + field_text(t, "PORT");
  if (vprn_chooseprinter(this, answer) == 0) return;
  // "device,driver,port": a missing part is empty; the port keeps any further commas.
  std::string parts[3];
  size_t a = answer.find(',');
  parts[0] = answer.substr(0, a);
  if (a != std::string::npos) {
    size_t b = answer.find(',', a + 1);
    parts[1] = answer.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    if (b != std::string::npos) parts[2] = answer.substr(b + 1);
  }
  tb_set(t, "DEVICE", parts[0]);
  tb_set(t, "DRIVER", parts[1]);
  tb_set(t, "PORT", parts[2]);
  control<QLineEdit>(10041)->setText(setup_qt(field_text(t, "DEVICE")));
}

bool PrinterItemDialog::store_controls() {
  Table* t = table();
  tb_set(t, "NAME", setup_cp(control<QLineEdit>(10031)->text()));
  tb_set(t, "TEXT", setup_cp(control<QLineEdit>(10032)->text()));
  tb_set(t, "PRTYPE", first_char(control<QComboBox>(10033)));
  tb_set(t, "DEVICE", setup_cp(control<QLineEdit>(10041)->text()));
  tb_set(t, "PASSTHRU", control<QCheckBox>(10042)->isChecked() ? "1" : "0");
  tb_set(t, "TYPE", first_char(control<QComboBox>(10039)));
  std::string filter = first_char(control<QComboBox>(10040));
  tb_set(t, "FILTERTYPE", filter);
  tb_set(t, "FILTER", filter.empty() || filter[0] <= '0' ? "0" : "1");
  return true;
}
