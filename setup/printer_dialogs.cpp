// The printers list and the printer item dialog: the standard printer, a chosen queue
// (optionally in its own language), a printer chosen before printing, or a printer of its own
// reached through a file, the network, a device file or a serial port.
#include "setup/printer_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "job/config_tables.h"
#include "output/printer_select.h"
#include "platform/serial.h"
#include "setup/queue_text.h"
#include "setup/slot_usage.h"
#include "setup/test_print.h"
#include "store/table.h"

using namespace store;
using namespace output;
using namespace job;

namespace setup {

namespace {
constexpr int kKeyReadLen = 29;

// The entries begin with the code the table stores, so a translation must keep that first
// character. A list with nothing selected gives an empty code.
std::string first_char(const QComboBox* list) {
  QString t = list->currentText();
  return t.isEmpty() ? std::string() : setup_cp(t.left(1));
}

// The number an entry such as "1 - Zebra / ZPL" begins with; -1 for none.
int leading_digit(const QComboBox* list) {
  std::string c = first_char(list);
  return c.empty() || c[0] < '0' || c[0] > '9' ? -1 : c[0] - '0';
}

// A copy of the record buffer's fields: changing it changes nothing in the table until
// store_controls writes the fields back.
TargetFields fields_of(TableHandle t) {
  TargetFields f;
  f.prtype = int(field_number(t, "PRTYPE"));
  f.passthru = field_number(t, "PASSTHRU") != 0;
  f.device = field_text(t, "DEVICE");
  f.driver = field_text(t, "DRIVER");
  f.port = field_text(t, "PORT");
  f.unit = field_text(t, "UNIT");
  return f;
}

// The kinds of printer the list does not offer come from the table or from the target: they
// get an entry with their name when they are needed.
QString type_entry(const std::string& code) {
  if (code == "3" || code == "6") return PrinterItemDialog::tr("%1 - Specifik skrivare (variant)").arg(setup_qt(code));
  if (code == "4" || code == "5") return PrinterItemDialog::tr("%1 - Fil, nätverk eller enhet").arg(setup_qt(code));
  if (code == "7") return PrinterItemDialog::tr("7 - Serieport");
  if (code == "8") return PrinterItemDialog::tr("8 - XML-fil");
  return setup_qt(code);
}

// Makes sure the list can show a stored code before selecting it. The list starts with 0, 1 and 2,
// so code 4 adds its entry the first time and finds it the next; an empty code counts as listed
// and adds no blank entry.
void select_type(QComboBox* list, const std::string& code) {
  QString c = setup_qt(code);
  bool listed = code.empty();
  for (int i = 0; i < list->count() && !listed; ++i) listed = list->itemText(i).startsWith(c, Qt::CaseInsensitive);
  if (!listed) list->addItem(type_entry(code));
  setup_select_starting(list, code);
}

// The combo's entry whose data is value: its index, or -1.
int find_data(const QComboBox* list, const QString& value) {
  // Compares the hidden data and not the visible text, which can also carry a state or a path.
  for (int i = 0; i < list->count(); ++i)
    if (list->itemData(i).toString() == value) return i;
  return -1;
}
}  // namespace

PrintersListDialog::PrintersListDialog(QWidget* parent)
    : ListDialog({.resource = "WPRI",
                  .title = tr("Skrivare"),
                  .display_field = "TEXT",
                  .key_field = "NAME",
                  .list_id = 10035,
                  .picture_id = 101,
                  .bitmap = "VPRINT",
                  .texts = {tr("Välj i listan härunder"), tr("Du kan addera, radera och modifiera"), tr("Skrivare:")},
                  .mnemonics = false,
                  .detail_title = tr("Status")},
                 parent) {
  auto* manage = setup_id(new QPushButton(tr("Hantera skrivare"), this), 10090);
  manage->setEnabled(false);
  extra_buttons()->addWidget(manage);
  open_table(setup_table(kPrinterTable));
}

int PrintersListDialog::run_item(bool add) {
  return setup_run_dialog(
      "WPRITEM", [this, add] { return std::make_unique<PrinterItemDialog>(table(), add, this); },
      [](QDialog& d) { return int(static_cast<PrinterItemDialog&>(d).result_code()); });
}

// Asked once and kept, so that detail can look up a row without going back to the print server; it
// must run before detail.
void PrintersListDialog::prepare_details() { queues_ = platform::spool_printers(); }

QString PrintersListDialog::detail() {
  TargetFields f = fields_of(table());
  // Tested before target_read, which would take type 2 for a queue or a PDF file and show whatever
  // the fields still hold.
  if (f.prtype == 2) return tr("Väljs vid utskrift");
  TargetChoice c = target_read(f);
  switch (c.kind) {
    case TargetKind::Queue:
      break;
    case TargetKind::File:
      return tr("Fil: %1").arg(setup_qt(c.value));
    case TargetKind::Network:
      return tr("Nätverk: %1").arg(setup_qt(c.value));
    case TargetKind::Device:
      return tr("Enhetsfil: %1").arg(setup_qt(c.value));
    case TargetKind::Serial:
      return tr("Serieport: %1").arg(setup_qt(c.value));
  }
  if (queues_.empty()) return tr("Ingen skrivarserver svarar");
  const platform::PrinterInfo* q = nullptr;
  // Type 0 follows the server's default whatever DEVICE holds; the others are matched by name.
  // There is no break, so the last match counts.
  for (const platform::PrinterInfo& info : queues_)
    if (f.prtype == 0 ? info.is_default : info.name == c.value) q = &info;
  if (!q) return f.prtype == 0 ? tr("Ingen standardkö") : tr("Kön %1 finns inte").arg(setup_qt(c.value));
  QString state = queue_state_text(q->state, q->reasons, q->accepting, q->message);
  // The default queue's name is put in front, since the record itself does not say which queue
  // that is.
  return f.prtype == 0 ? setup_qt(q->name) + ": " + state : state;
}

QString PrintersListDialog::delete_note() {
  std::string users = workstations_using_text("PR", field_text(table(), "NAME"));
  return users.empty() ? QString() : tr("Skrivaren används av arbetsstationerna %1.").arg(setup_qt(users));
}

PrinterItemDialog::PrinterItemDialog(TableHandle printers, bool add, QWidget* parent)
    : ItemDialog("WPRITEM", tr("Skrivare, egenskaper"), printers, add, parent) {
  auto* form = new QFormLayout;
  body()->addLayout(form);
  QLineEdit* key = setup_id(new QLineEdit(this), 10031);
  setup_upper_case(key);
  form->addRow(tr("Namn"), key);
  auto* text = setup_id(new QLineEdit(this), 10032);
  form->addRow(tr("Beskrivning"), text);
  auto* kind = setup_id(new QComboBox(this), 10033);
  kind->addItems({tr("0 - Standard skrivare"), tr("1 - Specifik skrivare"), tr("2 - Välj före utskrift")});
  form->addRow(tr("Typ"), kind);
  auto* choose = setup_id(new QPushButton(tr("Klicka här för att välja en windows-skrivare"), this), 10036);
  // In a dialog a push button is auto-default unless told otherwise, and Enter in an edit could
  // then press it.
  choose->setAutoDefault(false);
  form->addRow(QString(), choose);
  auto* device = setup_id(new QLineEdit(this), 10041);
  device->setReadOnly(true);
  form->addRow(tr("Enhet"), device);
  auto* group = new QGroupBox(tr("Utskriftsmål"), this);
  auto* target_form = new QFormLayout(group);
  form->addRow(group);
  auto* passthru = setup_id(new QCheckBox(tr("Använd skrivarens inbyggda språk (passthru)"), this), 10042);
  form->addRow(QString(), passthru);
  auto* language = setup_id(new QComboBox(this), 10039);
  language->addItems({tr("0 - Text"), tr("1 - Zebra / ZPL"), tr("2 - Eltron / EPL")});
  form->addRow(tr("Skrivartyp"), language);
  auto* filter = setup_id(new QComboBox(this), 10040);
  filter->addItems({tr("0 - No filter"), tr("2 - ANSI to OEM"), tr("7 - ANSI to OEM Special")});
  form->addRow(tr("Teckenfilter"), filter);
  auto* row = new QHBoxLayout;
  auto* advanced = setup_id(new QPushButton(tr("Avancerat"), this), 10034);
  advanced->setEnabled(false);
  advanced->setAutoDefault(false);
  auto* test = setup_id(new QPushButton(tr("Testutskrift"), this), PrinterTargetId::kTestPrintId);
  test->setAutoDefault(false);
  row->addWidget(advanced);
  row->addWidget(test);
  row->addStretch();
  form->addRow(QString(), row);
  // The target widgets have to exist before show_target, the limits and enable_controls look them
  // up below. Their rows land in the group box placed higher up.
  build_target(target_form);

  kind->setCurrentIndex(0);
  language->setCurrentIndex(0);
  filter->setCurrentIndex(0);
  if (add_mode()) {
    // Cleared first, so that the target shown below comes from a blank record and not from the
    // printer the list stood on.
    item_clear_buffer(table());
  } else {
    key->setText(setup_qt(field_text(table(), "NAME")));
    text->setText(setup_qt(field_text(table(), "TEXT")));
    device->setText(setup_qt(field_text(table(), "DEVICE")));
    select_type(kind, field_text(table(), "PRTYPE"));
    setup_select_starting(language, field_text(table(), "TYPE"));
    setup_select_starting(filter, field_text(table(), "FILTERTYPE"));
    passthru->setChecked(field_number(table(), "PASSTHRU") != 0);
  }
  // The stored queue is there to go back to whatever the target is now.
  select_queue(field_text(table(), "DEVICE"));
  show_target(target_read(fields_of(table())));
  setup_limit(key, table(), "NAME");
  setup_limit(text, table(), "TEXT");
  setup_limit(control<QLineEdit>(PrinterTargetId::kTargetValueId), table(), "UNIT");
  setup_limit(control<QComboBox>(PrinterTargetId::kTargetSerialId)->lineEdit(), table(), "UNIT");
  setup_limit(control<QLineEdit>(PrinterTargetId::kTargetSettingsId), table(), "DRIVER");
  enable_controls();
  // Connected only now: while the stored values were being filled in, these handlers could have
  // changed the type, written queue fields and marked the record as changed.
  connect(kind, &QComboBox::currentIndexChanged, this, [this] {
    enable_controls();
    kind_from_type();
  });
  connect(passthru, &QCheckBox::toggled, this, [this] {
    enable_controls();
    // The tick decides what a file target is: type 1 with a PDF file becomes 4 when it is set and
    // goes back to 1 when it is cleared.
    kind_changed();
  });
  connect(choose, &QPushButton::clicked, this, [this] { choose_printer(); });
  connect(test, &QPushButton::clicked, this, [this] { test_print(); });
  connect(control<QComboBox>(PrinterTargetId::kTargetKindId), &QComboBox::currentIndexChanged, this,
          [this] { kind_changed(); });
  connect(control<QComboBox>(PrinterTargetId::kTargetQueueId), &QComboBox::currentIndexChanged, this,
          [this] { queue_chosen(); });
  finish_opening(key, "NAME", kKeyReadLen);
}

void PrinterItemDialog::build_target(QFormLayout* form) {
  target_form_ = form;
  auto* kind = setup_id(new QComboBox(this), PrinterTargetId::kTargetKindId);
  // The entries stand in the order of TargetKind, because the index is cast to it and back.
  kind->addItems({tr("CUPS-kö"), tr("Fil"), tr("Nätverk (socket://)"), tr("Enhetsfil"), tr("Serieport")});
  form->addRow(tr("Mål"), kind);

  // The server's queues with what they are called and how they are.
  auto* queue = setup_id(new QComboBox(this), PrinterTargetId::kTargetQueueId);
  queue->setMinimumContentsLength(40);
  queue->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Kept with the dialog: queue_chosen takes driver and port from this same list that fills the
  // combo.
  queues_ = platform::spool_printers();
  for (const platform::PrinterInfo& q : queues_) queue->addItem(queue_line(q), setup_qt(q.name));
  form->addRow(tr("Kö"), queue);

  value_label_ = new QLabel(tr("Fil"), this);
  auto* value = setup_id(new QLineEdit(this), PrinterTargetId::kTargetValueId);
  form->addRow(value_label_, value);

  auto* serial = setup_id(new QComboBox(this), PrinterTargetId::kTargetSerialId);
  serial->setEditable(true);
  // "COM1" is shown with its path in brackets behind it; a name that begins with "COM:" is shown
  // alone, as it holds the path already. The data is the bare name in both cases.
  for (const platform::SerialPortInfo& p : platform::serial_ports())
    serial->addItem(setup_qt(p.name + (p.name.rfind("COM:", 0) == 0 ? "" : "  (" + p.path + ")")), setup_qt(p.name));
  form->addRow(tr("Port"), serial);
  auto* settings = setup_id(new QLineEdit(this), PrinterTargetId::kTargetSettingsId);
  settings->setPlaceholderText("9600,n,8,1/xon");
  form->addRow(tr("Inställningar"), settings);
}

void PrinterItemDialog::select_queue(const std::string& name) {
  auto* queue = control<QComboBox>(PrinterTargetId::kTargetQueueId);
  // Selecting an entry here only shows what is stored. Unblocked, it would run queue_chosen, which
  // replaces DRIVER and PORT with the server's values and marks the record as changed.
  QSignalBlocker block(queue);
  QString value = setup_qt(name);
  int at = find_data(queue, value);
  if (at < 0 && !name.empty()) {
    // A queue the server does not list stays as it is stored.
    queue->insertItem(0, queues_.empty() ? value : tr("%1 (finns inte på skrivarservern)").arg(value), value);
    at = 0;
  }
  // When this is still -1 the name is empty and nothing is selected; target_choice then gives an
  // empty value, which target_check refuses.
  queue->setCurrentIndex(at);
}

void PrinterItemDialog::show_target(const TargetChoice& c) {
  // With the signal held back kind_changed does not run, so the type stays as stored and the rows
  // are shown by the call at the end.
  QSignalBlocker block(control<QComboBox>(PrinterTargetId::kTargetKindId));
  control<QComboBox>(PrinterTargetId::kTargetKindId)->setCurrentIndex(int(c.kind));
  if (c.kind == TargetKind::Queue) select_queue(c.value);
  if (c.kind == TargetKind::File || c.kind == TargetKind::Network || c.kind == TargetKind::Device)
    control<QLineEdit>(PrinterTargetId::kTargetValueId)->setText(setup_qt(c.value));
  if (c.kind == TargetKind::Serial) {
    auto* serial = control<QComboBox>(PrinterTargetId::kTargetSerialId);
    int at = find_data(serial, setup_qt(c.value));
    // A port this machine does not list goes in as plain text. The current index may then still
    // point at another port, which target_choice allows for.
    if (at >= 0)
      serial->setCurrentIndex(at);
    else
      serial->setEditText(setup_qt(c.value));
    control<QLineEdit>(PrinterTargetId::kTargetSettingsId)->setText(setup_qt(c.settings));
  }
  show_kind_rows();
}

void PrinterItemDialog::show_kind_rows() {
  auto kind = TargetKind(control<QComboBox>(PrinterTargetId::kTargetKindId)->currentIndex());
  bool value = kind == TargetKind::File || kind == TargetKind::Network || kind == TargetKind::Device;
  // Hiding a row does not empty it: a user who switches kinds and comes back finds the earlier
  // text.
  target_form_->setRowVisible(control<QComboBox>(PrinterTargetId::kTargetQueueId), kind == TargetKind::Queue);
  target_form_->setRowVisible(control<QLineEdit>(PrinterTargetId::kTargetValueId), value);
  target_form_->setRowVisible(control<QComboBox>(PrinterTargetId::kTargetSerialId), kind == TargetKind::Serial);
  target_form_->setRowVisible(control<QLineEdit>(PrinterTargetId::kTargetSettingsId), kind == TargetKind::Serial);
  auto* edit = control<QLineEdit>(PrinterTargetId::kTargetValueId);
  bool passthru = control<QCheckBox>(10042)->isChecked();
  if (kind == TargetKind::File) {
    value_label_->setText(tr("Fil"));
    // The example follows what target_check accepts: any file in the printer's own language, a PDF
    // name when it is drawn on.
    edit->setPlaceholderText(passthru ? "DAT:etiketter.zpl" : "/home/lager/utskrift.pdf");
  } else if (kind == TargetKind::Network) {
    value_label_->setText(tr("Adress"));
    edit->setPlaceholderText("socket://192.168.1.50:9100");
  } else if (kind == TargetKind::Device) {
    value_label_->setText(tr("Enhetsfil"));
    edit->setPlaceholderText("/dev/usb/lp0");
  }
}

TargetChoice PrinterItemDialog::target_choice() const {
  TargetChoice c;
  c.kind = TargetKind(control<QComboBox>(PrinterTargetId::kTargetKindId)->currentIndex());
  switch (c.kind) {
    case TargetKind::Queue:
      c.value = setup_cp(control<QComboBox>(PrinterTargetId::kTargetQueueId)->currentData().toString());
      break;
    case TargetKind::Serial: {
      auto* serial = control<QComboBox>(PrinterTargetId::kTargetSerialId);
      // A port picked from the list is stored by its name; a typed one as typed.
      int at = find_data(serial, serial->currentData().toString());
      // With COM1 selected and COM3 typed over it, the data is still COM1. The text no longer
      // equals the entry's, so the typed COM3 is taken.
      bool picked = at >= 0 && serial->itemText(at) == serial->currentText();
      c.value = setup_cp(picked ? serial->currentData().toString() : serial->currentText().trimmed());
      c.settings = setup_cp(control<QLineEdit>(PrinterTargetId::kTargetSettingsId)->text().trimmed());
      break;
    }
    default:
      c.value = setup_cp(control<QLineEdit>(PrinterTargetId::kTargetValueId)->text().trimmed());
      break;
  }
  return c;
}

int PrinterItemDialog::type_code() const { return leading_digit(control<QComboBox>(10033)); }

void PrinterItemDialog::enable_controls() {
  // The button that opens the print dialog is for type 1 alone; types 3 and 6 still have the queue
  // list, which goes by editable.
  bool specific = control<QComboBox>(10033)->currentText().startsWith('1');
  // The default printer and one chosen before printing are queues the spooler names; every
  // other kind is a printer of its own, whose own language may be used (a file, network,
  // device or serial printer mostly takes nothing else).
  bool editable = target_editable(type_code());
  control<QPushButton>(10036)->setEnabled(specific);
  control<QCheckBox>(10042)->setEnabled(editable);
  bool own_language = control<QCheckBox>(10042)->isChecked();
  control<QComboBox>(10039)->setEnabled(own_language);
  control<QComboBox>(10040)->setEnabled(own_language);
  for (PrinterTargetId id :
       {PrinterTargetId::kTargetKindId, PrinterTargetId::kTargetQueueId, PrinterTargetId::kTargetSerialId})
    if (auto* w = control<QComboBox>(id)) w->setEnabled(editable);
  for (PrinterTargetId id : {PrinterTargetId::kTargetValueId, PrinterTargetId::kTargetSettingsId})
    if (auto* w = control<QLineEdit>(id)) w->setEnabled(editable);
}

// A new target kind may need another kind of printer: the type follows.
void PrinterItemDialog::kind_changed() {
  show_kind_rows();
  // The rows are set in any case, but the type is left alone while kind_from_type is the one
  // changing the kind.
  if (syncing_ || !target_editable(type_code())) return;
  // UNIT comes from the record, because target_prtype has to know whether a type 4 or 5 already
  // reached a serial port; type and tick come from the dialog, which may be ahead of the record.
  TargetFields f = fields_of(table());
  f.prtype = type_code();
  f.passthru = control<QCheckBox>(10042)->isChecked();
  // Type 1 with the kind set to Network gives 4. A type that already serves the kind comes back
  // unchanged and ends the matter.
  int code = target_prtype(target_choice(), f);
  if (code == f.prtype) return;
  // Selecting the type sends its signal, and kind_from_type would answer it by changing the kind
  // in turn.
  syncing_ = true;
  select_type(control<QComboBox>(10033), std::to_string(code));
  syncing_ = false;
}

// A type chosen by hand that cannot serve the target kind brings the kind that it serves.
void PrinterItemDialog::kind_from_type() {
  if (syncing_ || !target_editable(type_code())) return;
  int code = type_code();
  auto* kind = control<QComboBox>(PrinterTargetId::kTargetKindId);
  auto now = TargetKind(kind->currentIndex());
  bool passthru = control<QCheckBox>(10042)->isChecked();
  TargetKind wanted = now;
  if (code == 1 || code == 3 || code == 6) {
    // A file that is drawn on is served by these types through PORT, so it stays; every other
    // target turns into a queue.
    if (!(now == TargetKind::File && !passthru)) wanted = TargetKind::Queue;
  } else if (code == 7) {
    wanted = TargetKind::Serial;
  } else if (now == TargetKind::Queue || (now == TargetKind::Serial && code == 8)) {
    // Reached by types 4, 5 and 8, which write to UNIT and have no queue. Serial is kept for 4 and
    // 5 and given up for 8.
    wanted = TargetKind::File;
  }
  if (wanted == now) return;
  syncing_ = true;
  kind->setCurrentIndex(int(wanted));
  syncing_ = false;
  show_kind_rows();
}

void PrinterItemDialog::queue_chosen() {
  // The queue's driver and port come with it, as from the print dialog.
  TableHandle t = table();
  std::string name = setup_cp(control<QComboBox>(PrinterTargetId::kTargetQueueId)->currentData().toString());
  // A queue that is stored but not listed matches nothing here: its DRIVER and PORT stay as they
  // are, and DEVICE follows in store_controls.
  for (const platform::PrinterInfo& q : queues_)
    if (q.name == name) {
      tb_set(t, "DEVICE", q.name);
      tb_set(t, "DRIVER", q.driver);
      tb_set(t, "PORT", q.port);
    }
  control<QLineEdit>(10041)->setText(setup_qt(name));
  mark_changed();
}

void PrinterItemDialog::choose_printer() {
  TableHandle t = table();
  std::string answer = field_text(t, "DEVICE") + "," + field_text(t, "DRIVER") + "," + field_text(t, "PORT");
  // The string goes in with the present choice and is read back as the answer; on 0 the method
  // leaves the record untouched.
  if (vprn_chooseprinter(this, answer) == 0) return;
  // "device,driver,port": a missing part is empty; the port keeps any further commas.
  std::string parts[3];
  // "Lager,PCL,USB,1" has its first comma at 5 and the second at 9, which gives "Lager", "PCL" and
  // "USB,1". An answer without commas is all device.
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
  // The chosen printer is a queue.
  control<QComboBox>(PrinterTargetId::kTargetKindId)->setCurrentIndex(int(TargetKind::Queue));
  // select_queue blocks the combo's signal, so queue_chosen does not overwrite the driver and port
  // just taken from the answer.
  select_queue(field_text(t, "DEVICE"));
}

bool PrinterItemDialog::store_controls() {
  TableHandle t = table();
  bool passthru = control<QCheckBox>(10042)->isChecked();
  // The target is checked before the first tb_set, so a refused one leaves the record as it was.
  // Types 0 and 2 have no target to check.
  if (target_editable(type_code())) {
    TargetChoice c = target_choice();
    QWidget* field =
        c.kind == TargetKind::Queue    ? static_cast<QWidget*>(control<QComboBox>(PrinterTargetId::kTargetQueueId))
        : c.kind == TargetKind::Serial ? static_cast<QWidget*>(control<QComboBox>(PrinterTargetId::kTargetSerialId))
                                       : static_cast<QWidget*>(control<QLineEdit>(PrinterTargetId::kTargetValueId));
    switch (target_check(c, passthru)) {
      case TargetProblem::Ok:
        break;
      case TargetProblem::Empty:
        refuse(tr("Kan inte utföra: ange skrivarens mål"), field);
        return false;
      case TargetProblem::NotPdf:
        refuse(tr("Kan inte utföra: en skrivare som inte använder sitt inbyggda språk skriver PDF, "
                  "filens namn ska sluta på .pdf"),
               field);
        return false;
      case TargetProblem::NotSocket:
        refuse(tr("Kan inte utföra: en nätverksskrivare anges som socket://värd:port"), field);
        return false;
      case TargetProblem::NotDevice:
        refuse(tr("Kan inte utföra: en enhetsfil ligger under /dev/"), field);
        return false;
      case TargetProblem::NotSerial:
        refuse(tr("Kan inte utföra: en serieport anges som COM1 eller COM:/dev/ttyUSB0"), field);
        return false;
    }
  }
  tb_set(t, "NAME", setup_cp(control<QLineEdit>(10031)->text()));
  tb_set(t, "TEXT", setup_cp(control<QLineEdit>(10032)->text()));
  tb_set(t, "PRTYPE", first_char(control<QComboBox>(10033)));
  tb_set(t, "DEVICE", setup_cp(control<QLineEdit>(10041)->text()));
  tb_set(t, "PASSTHRU", passthru ? "1" : "0");
  tb_set(t, "TYPE", first_char(control<QComboBox>(10039)));
  std::string filter = first_char(control<QComboBox>(10040));
  tb_set(t, "FILTERTYPE", filter);
  // Derived from the filter code: "0" or none gives 0, "2" and "7" give 1.
  tb_set(t, "FILTER", filter.empty() || filter[0] <= '0' ? "0" : "1");
  if (target_editable(type_code())) {
    // Read back after the writes above, since target_write needs the new PRTYPE and PASSTHRU. A
    // type 1 with a PDF file keeps 1 and gets the path in PORT; a type 4 with a socket gets it in
    // UNIT.
    TargetFields f = fields_of(t);
    target_write(target_choice(), f);
    tb_set(t, "PRTYPE", std::to_string(f.prtype));
    tb_set(t, "DEVICE", f.device);
    tb_set(t, "DRIVER", f.driver);
    tb_set(t, "PORT", f.port);
    tb_set(t, "UNIT", f.unit);
    // This line is read back into DEVICE by the next store, so it has to follow the target.
    control<QLineEdit>(10041)->setText(setup_qt(f.device));
  }
  return true;
}

void PrinterItemDialog::test_print() {
  // What the dialog shows now, applied or not; a refused target has been told already.
  if (!store_controls()) return;
  {
    // The inner block ends the life of keep right after the load, before the table is read again
    // for the test.
    RecordKeeper keep(table());
    config_load_definitions();
  }
  std::string paper = test_register_printer(table());
  std::string name = field_text(table(), "NAME");
  // The name may still be empty on a printer being added, so the job gets one. The language is
  // passed as its number, -1 when the entry has none.
  TestPrintResult r = setup_test_print(name.empty() ? "TEST" : name, paper, leading_digit(control<QComboBox>(10039)));
  setup_tell(r.text, !r.sent);
}

}  // namespace setup
