// The PDF component: prints a PDF file on a printer as its command text asks.
//
// The command text is a list of double-quoted "KEY=value" pairs separated by commas:
//   PRINTER=<queue>  the printer; COPIES=<n> copies; DIALOG=1 the print dialog first
//   (the user may pick another printer and the copies; cancelling prints nothing);
//   STRETCH=1 fit to the page; FILE=<path> the printer is a PDF-file printer: the
//   document is copied to that path instead of being spooled.
#pragma once
#include <string>

namespace platform {

// Results of pdf_print.
enum class PdfPrintResult {
  kPdfPrinted = 0,
  kPdfCancelled = 1,  // the print dialog was cancelled (always so without a display)
  kPdfNoFile = 2,     // the PDF file cannot be read or the target file not written
  kPdfRefused = 3,    // the print server did not take the job
  kPdfNoPrinter = 4,  // the command text names no printer
  kPdfNoProgram = 5,  // nothing can print it: no print server reached and no "lp" to hand it to
};

// The component start: true when it can print, that is when a print server answers.
bool pdf_component_start();
// Prints file; empty is the component's unused second text.
PdfPrintResult pdf_print(const std::string& file, const std::string& empty, const std::string& command);
// The print server's default printer, empty when there is none.
std::string pdf_default_printer();
// True for a port that names a PDF file ("/path/out.pdf", any case of the extension).
bool pdf_is_file_port(const std::string& port);
// Printing without the component: the spooler's own command "lp" gets the file (printer
// empty: the spooler's default), and is waited for at most timeout_ms. PdfPrintResult::kPdfPrinted when lp
// took the job, PdfPrintResult::kPdfRefused when it did not (*message then holds what lp said),
// PdfPrintResult::kPdfNoProgram when there is no lp.
PdfPrintResult pdf_print_lp(const std::string& file, const std::string& printer, int copies, bool fit_to_page,
                            std::string* message, int timeout_ms = 30000);

// The print server's id of the last job pdf_print submitted (0 when none), for logs and checks.
int pdf_last_job_id();

}  // namespace platform
