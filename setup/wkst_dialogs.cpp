// The workstations list and the workstation item dialog with its five output slots.
#include "setup/wkst_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "job/config_tables.h"
#include "setup/table_sync.h"
#include "setup/test_print.h"
#include "store/table.h"

using namespace store;
using namespace job;

namespace setup {

namespace {
// Each is the id of slot 0, and slot i adds i: printers take 10050 to 10054, papers 10055 to
// 10059, targets 10060 to 10064. A sixth slot would make the printer ids run into the paper ids.
constexpr int kPaperListId = 10055, kPrinterListId = 10050, kTargetEditId = 10060;
constexpr int kKeyReadLen = 29;

constexpr int kSlotTestId = 10220;

// Slots count from 0 in the code and from 1 in the field names: slot_field("PP", 0) gives "PP1".
std::string slot_field(const char* prefix, int slot) { return prefix + std::to_string(slot + 1); }

// How many characters a list of descriptions needs: the TEXT field's width, at most 40.
int text_width(TableHandle t) {
  int len = t ? tb_fieldlen(t, tb_fieldindex(t, "TEXT")) : 0;
  // A missing table or a field length of zero or less gives 24. A field of 60 gives 40, one of 30
  // gives 30.
  return len > 0 ? std::min(len, 40) : 24;
}
}  // namespace

std::vector<int> printers_for_paper(const std::vector<SlotPrinter>& printers, const std::string& type) {
  std::vector<int> out;
  // Only the first character of the type counts, and an empty type suits no printer. With
  // pass-through values 0, 1, 0 the type "F" gives positions {0, 2} and "T" gives {0, 1, 2}, in
  // the order of printers.
  char kind = type.empty() ? 0 : type[0];
  for (size_t i = 0; i < printers.size(); ++i)
    if (kind == 'T' || ((kind == 'F' || kind == 'L') && printers[i].passthru == 0)) out.push_back(int(i));
  return out;
}

WorkstationsListDialog::WorkstationsListDialog(QWidget* parent)
    : ListDialog({.resource = "WRKSTSETUP",
                  .title = tr("Arbetsstationer"),
                  .display_field = "INFO",
                  .key_field = "ID",
                  .list_id = 10006,
                  .picture_id = 100,
                  .bitmap = "VWKST",
                  .texts = {tr("Koppla skrivare till arbetsstationer"), tr("Arbetsstationer:")},
                  .mnemonics = true,
                  .detail_title = {}},
                 parent) {
  open_table(setup_table(kWkstTable));
}

int WorkstationsListDialog::run_item(bool add) {
  return setup_run_dialog(
      "WKSTITEM", [this, add] { return std::make_unique<WorkstationItemDialog>(table(), add, this); },
      [](QDialog& d) { return int(static_cast<WorkstationItemDialog&>(d).result_code()); });
}

WorkstationItemDialog::WorkstationItemDialog(TableHandle wkst, bool add, QWidget* parent)
    : ItemDialog("WKSTITEM", tr("Arbetsstation, inställningar"), wkst, add, parent) {
  // The slots offer the papers and printers as other windows saved them too.
  setup_sync(setup_table(kPaperTable));
  setup_sync(setup_table(kPrinterTable));
  // The copies are taken once, as the dialog opens. The slots refer to papers and printers by
  // position in these vectors, so neither may be reordered or shortened while the dialog lives.
  if (TableHandle t = setup_table(kPaperTable))
    for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t))
      papers_.push_back({field_text(t, "NAME"), field_text(t, "TEXT"), field_text(t, "TYPE")});
  if (TableHandle t = setup_table(kPrinterTable))
    for (TbResult rc = tb_first(t); rc == TbResult::kOk; rc = tb_next(t))
      printers_.push_back(
          {field_text(t, "NAME"), field_text(t, "TEXT"), field_number(t, "PASSTHRU"), int(field_number(t, "TYPE"))});

  auto* head = new QFormLayout;
  body()->addLayout(head);
  QLineEdit* key = setup_id(new QLineEdit(this), 10043);
  setup_upper_case(key);
  head->addRow(tr("Arbetsstations-id"), key);
  auto* info = setup_id(new QLineEdit(this), 10044);
  head->addRow(tr("Beskrivning"), info);

  // The lists are as wide as the descriptions they show (their field widths in the tables).
  int paper_width = text_width(setup_table(kPaperTable)), printer_width = text_width(setup_table(kPrinterTable));
  auto* grid = new QGridLayout;
  body()->addLayout(grid);
  // Room to spare goes to the two lists, not to the test buttons.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->addWidget(new QLabel(tr("Papper"), this), 0, 0);
  grid->addWidget(new QLabel(tr("Skrivare"), this), 0, 1);
  grid->addWidget(new QLabel(tr("Mål-värde"), this), 0, 2);
  for (int i = 0; i < kWorkstationSlots; ++i) {
    auto* paper = setup_id(new QComboBox(this), kPaperListId + i);
    // This entry takes index 0, so index p in the list means papers_[p - 1], and p > 0 means the
    // slot is in use.
    paper->addItem(kSlotNotUsed);
    for (const SlotPaper& p : papers_) paper->addItem(setup_qt(p.text));
    paper->setCurrentIndex(0);
    paper->setMinimumContentsLength(paper_width);
    // Sizes the list by the minimum length set above instead of by its longest entry, so one long
    // description cannot widen the dialog.
    paper->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* printer = setup_id(new QComboBox(this), kPrinterListId + i);
    printer->setMinimumContentsLength(printer_width);
    printer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* target = setup_id(new QLineEdit(this), kTargetEditId + i);
    setup_limit(target, table(), slot_field("TG", i).c_str());
    target->setMinimumWidth(target->fontMetrics().averageCharWidth() * 16);
    auto* test = setup_id(new QPushButton(tr("Test"), this), kSlotTestId + i);
    test->setAutoDefault(false);
    test->setToolTip(tr("Testutskrift på platsens skrivare och papper"));
    // The slot number is captured by value, because i is gone by the time the button is clicked.
    connect(test, &QPushButton::clicked, this, [this, i] { test_print(i); });
    grid->addWidget(paper, i + 1, 0);
    grid->addWidget(printer, i + 1, 1);
    grid->addWidget(target, i + 1, 2);
    grid->addWidget(test, i + 1, 3);
  }

  if (add_mode()) {
    item_clear_buffer(table());
  } else {
    key->setText(setup_qt(field_text(table(), "ID")));
    info->setText(setup_qt(field_text(table(), "INFO")));
    for (int i = 0; i < kWorkstationSlots; ++i) {
      std::string stored = field_text(table(), slot_field("PP", i));
      // An unused slot shows "--- Not used ---"; one naming a paper that paper.t lacks shows
      // no selection.
      int at = stored.empty() ? 0 : -1;
      for (size_t p = 0; p < papers_.size() && !stored.empty(); ++p)
        if (papers_[p].name == stored) {
          // One more than the position, to step over the "not used" entry: the third paper is at p
          // = 2 and is selected as index 3.
          at = int(p) + 1;
          break;
        }
      control<QComboBox>(kPaperListId + i)->setCurrentIndex(at);
      control<QLineEdit>(kTargetEditId + i)->setText(setup_qt(field_text(table(), slot_field("TG", i))));
      // The change handlers are connected further down, so selecting the paper above does not fill
      // the printer list by itself. Connecting them earlier would also mark the record as changed
      // while it is merely being shown.
      fill_printers(i);
    }
  }
  setup_limit(key, table(), "ID");
  setup_limit(info, table(), "INFO");
  for (int i = 0; i < kWorkstationSlots; ++i) {
    enable_slot(i);
    connect(control<QComboBox>(kPaperListId + i), &QComboBox::currentIndexChanged, this, [this, i] {
      mark_changed();
      // Needed although fill_printers also calls it: for "not used" fill_printers returns early,
      // and this call is what disables the slot. For a real paper the second call sees the new
      // offered_ and corrects the Test button.
      enable_slot(i);
      fill_printers(i);
    });
  }
  finish_opening(key, "ID", kKeyReadLen);
}

void WorkstationItemDialog::enable_slot(int slot) {
  bool on = control<QComboBox>(kPaperListId + slot)->currentIndex() > 0;
  control<QComboBox>(kPrinterListId + slot)->setEnabled(on);
  control<QLineEdit>(kTargetEditId + slot)->setEnabled(on);
  // Testing needs a printer as well as a paper, so this depends on offered_ and must be called
  // again whenever that changes.
  control<QPushButton>(kSlotTestId + slot)->setEnabled(on && !offered_[slot].empty());
}

void WorkstationItemDialog::test_print(int slot) {
  int p = control<QComboBox>(kPaperListId + slot)->currentIndex();
  int at = control<QComboBox>(kPrinterListId + slot)->currentIndex();
  if (p < 1 || size_t(p) > papers_.size() || offered_[slot].empty()) return;
  // Two steps: the list index selects in offered_, which holds the position in printers_. With
  // offered_ {0, 2}, index 1 means printers_[2]. No selection takes the first offered printer, as
  // store_controls does.
  const SlotPrinter& printer =
      printers_[size_t(offered_[slot][at >= 0 && size_t(at) < offered_[slot].size() ? at : 0])];
  // The printer and paper as their tables hold them, as a job finds them; the tables stay
  // on the records they were on.
  {
    RecordKeeper printers(setup_table(kPrinterTable)), papers(setup_table(kPaperTable));
    config_load_definitions();
  }
  TestPrintResult r = setup_test_print(printer.name, papers_[size_t(p - 1)].name, printer.language);
  setup_tell(r.text, !r.sent);
}

void WorkstationItemDialog::fill_printers(int slot) {
  int p = control<QComboBox>(kPaperListId + slot)->currentIndex();
  // Leaves the old list and offered_ as they were. The controls are disabled then, and
  // store_controls looks at the paper index before it uses offered_.
  if (p <= 0 || size_t(p) > papers_.size()) return;
  auto* list = control<QComboBox>(kPrinterListId + slot);
  // Clearing and refilling changes the current index several times, and none of these steps should
  // be announced as a choice by the user.
  QSignalBlocker block(list);
  list->clear();
  offered_[slot] = printers_for_paper(printers_, papers_[size_t(p - 1)].type);
  // Read from the table's buffer, not from the list, so choosing another paper goes back to the
  // recorded printer if it suits that paper. Otherwise the first suitable one is selected.
  std::string stored = field_text(table(), slot_field("PR", slot));
  int at = 0;
  for (size_t k = 0; k < offered_[slot].size(); ++k) {
    const SlotPrinter& pr = printers_[size_t(offered_[slot][k])];
    list->addItem(setup_qt(pr.text));
    if (pr.name == stored && at == 0) at = int(k);
  }
  list->setCurrentIndex(offered_[slot].empty() ? -1 : at);
  // offered_ may have become empty or stopped being so, which decides the Test button.
  enable_slot(slot);
}

bool WorkstationItemDialog::store_controls() {
  TableHandle t = table();
  tb_set(t, "ID", setup_cp(control<QLineEdit>(10043)->text()));
  tb_set(t, "INFO", setup_cp(control<QLineEdit>(10044)->text()));
  for (int i = 0; i < kWorkstationSlots; ++i) {
    int p = control<QComboBox>(kPaperListId + i)->currentIndex();
    // Start empty for each slot and are written even if nothing fills them, so a slot set to "not
    // used", or without a selection, clears what the record held in all four fields.
    std::string ot, pp, pr, tg;
    if (p >= 1 && size_t(p) <= papers_.size()) {
      const SlotPaper& paper = papers_[size_t(p - 1)];
      // Just the first letter of the type is kept, the same one printers_for_paper goes by. An
      // empty type gives an empty OT.
      ot = paper.type.substr(0, 1);
      pp = paper.name;
      // The list shows what suited the paper when it was filled; a slot with no suitable
      // printer stores none.
      const std::vector<int>& offered = offered_[i];
      int at = control<QComboBox>(kPrinterListId + i)->currentIndex();
      if (!offered.empty()) pr = printers_[size_t(offered[at >= 0 && size_t(at) < offered.size() ? at : 0])].name;
      tg = setup_cp(control<QLineEdit>(kTargetEditId + i)->text());
    }
    tb_set(t, slot_field("OT", i), ot);
    tb_set(t, slot_field("PP", i), pp);
    tb_set(t, slot_field("PR", i), pr);
    tb_set(t, slot_field("TG", i), tg);
  }
  return true;
}

}  // namespace setup
