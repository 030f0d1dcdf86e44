// PDF print jobs: the PDF component prints a stored PDF on a printer of the settings;
// printing is serialised between the program's processes on one computer by a lock file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "output/output_result.h"
#include "output/settings.h"

namespace output {

constexpr int kPdfNoComponent = result_code(OutputResult::kPdfNoComponent);  // no PDF component
constexpr int kPdfNoLock = result_code(OutputResult::kPdfNoLock);            // the print lock could not be had
constexpr int kPdfHandleWrap = 32760;
constexpr size_t kPdfCommandLen = 1023;

struct PdfPrintJob {
  static constexpr uint32_t kMarker = 0xAADE;
  uint32_t tag = kMarker;
  int result = 0;
  long owner = 0;
  int handle = 0;
  std::string file_name;  // at most 255
  int copies = 1;
  PaperSetting paper;
  PrinterSetting printer;
  std::string command;  // at most 1023
};

// The component start, once per program run (the context): 1 loaded, 2 failed (0 not tried
// yet). The first vpdf_create runs it when nothing did before.
int vpdf_library_start();
int vpdf_library_state();
// Tests choose the state (0 makes the next start try again).
void vpdf_library_set_state(int state);

// A job for file on printer (empty: the paper's printer) and paper. The handle; -1 when
// the component failed and a PDF viewer is registered to print instead (a PDF-file printer
// needs neither); 0 when the paper or printer is not registered.
int vpdf_create(long owner, std::string_view file_name, int copies, std::string_view printer_name,
                std::string_view paper_name);
// Prints the job: the component's result, 2752 without the component when a viewer is
// registered, 2753 when the print lock could not be had, 1 for an unknown handle. Without
// the component and without a viewer the job goes to "lp" (0 when it took it; 3 or 5, with
// a log line, when it did not or there is none).
int vpdf_print(int handle);
void vpdf_destroy(int handle);
void vpdf_destroyall();

// The job of a handle (nullptr when unknown), and the command text it would send now.
PdfPrintJob* vpdf_find(int handle);
std::string vpdf_command_text(const PdfPrintJob& job);
// The lock file's name: "_pidB" followed by the computer's name (a bare name of the data
// directory).
std::string vpdf_lock_name();
// Tests: the number the next handle tries first.
void vpdf_set_next_handle(int handle);

}  // namespace output
