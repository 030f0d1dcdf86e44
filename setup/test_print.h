// Test prints from the setup window: a small label in the printer's own language for a
// printer that takes its language unchanged, a short page for a printer drawn on, sent
// through the print device as a job's output is.
#pragma once
#include <QString>
#include <string>

#include "store/table_handle.h"

namespace setup {

struct TestPrintResult {
  bool sent = false;
  QString text;  // what happened, for the user
};

// Prints the test on printer and paper as the settings registries hold them now; language
// is printer.t's TYPE (0 text, 1 ZPL, 2 EPL).
TestPrintResult setup_test_print(const std::string& printer, const std::string& paper, int language);

// Registers the printer described by the record buffer of printer.t (the dialog's values,
// applied or not) and a test paper that suits it, in place of what the table holds; the
// test paper's name.
std::string test_register_printer(store::TableHandle printers);

// The test output: a label in the language (a line of text for 0), a page for a printer
// drawn on. when is the time printed on it.
std::string test_label(int language, const std::string& printer, const std::string& when);
std::string test_page(const std::string& printer, const std::string& paper, const std::string& when);

}  // namespace setup
