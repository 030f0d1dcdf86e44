// The workstations list ("WRKSTSETUP") and the workstation item dialog ("WKSTITEM") over
// wkst.t: five output slots, each a paper with a printer that suits it and a target value.
#pragma once
#include <string>
#include <vector>

#include "setup/item_dialog.h"

class QComboBox;
class QLineEdit;

namespace setup {

class WorkstationsListDialog : public ListDialog {
  Q_DECLARE_TR_FUNCTIONS(WorkstationsListDialog)

 public:
  explicit WorkstationsListDialog(QWidget* parent = nullptr);

 protected:
  int run_item(bool add) override;
};

// A paper and a printer as the slots offer them.
struct SlotPaper {
  std::string name, text, type;
};
struct SlotPrinter {
  std::string name, text;
  long passthru = 0;
  int language = 0;  // TYPE: 0 text, 1 ZPL, 2 EPL
};
// The printers (positions in printers) that suit a paper of type: all for "T", those without
// pass-through for "F" and "L", none for any other type.
std::vector<int> printers_for_paper(const std::vector<SlotPrinter>& printers, const std::string& type);

inline constexpr int kWorkstationSlots = 5;
inline constexpr const char* kSlotNotUsed = "--- Not used ---";

class WorkstationItemDialog : public ItemDialog {
  Q_DECLARE_TR_FUNCTIONS(WorkstationItemDialog)

 public:
  WorkstationItemDialog(store::TableHandle wkst, bool add, QWidget* parent = nullptr);

 protected:
  bool store_controls() override;

 private:
  void enable_slot(int slot);
  void fill_printers(int slot);
  void test_print(int slot);

  std::vector<SlotPaper> papers_;
  std::vector<SlotPrinter> printers_;
  // Per slot: the printers its list shows, as positions in printers_.
  std::vector<int> offered_[kWorkstationSlots];
};

}  // namespace setup
