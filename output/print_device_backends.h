// The backends behind the print device: drawing surfaces, the spooler's raw jobs and the
// print dialog. Tests replace them to see what a device sends.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi.h"

namespace output {

// Makes the drawing surface of a printer (a queue, or a PDF file).
using DcFactory = std::function<std::unique_ptr<platform::DeviceContext>(const platform::PrinterTarget&)>;
void vprn_set_dc_factory(DcFactory factory);  // empty restores the real printers

// Raw jobs of the pass-through kind.
struct RawSpool {
  std::function<int(const std::string& queue, const std::string& document_name)> start;
  std::function<bool(int job, const void* data, size_t count)> write;
  std::function<bool(int job)> end;
  std::function<void(int job)> cancel;
};
void vprn_set_rawspool(RawSpool spool);  // empty members restore the spooler

// The default printer's queue name (the spooler's by default).
void vprn_set_default_printer(std::function<std::string()> lookup);

// The paper of a queue in tenths of a millimetre (the spooler's by default).
void vprn_set_paper_size(std::function<void(const std::string& queue, int* width, int* length)> lookup);

std::unique_ptr<platform::DeviceContext> backend_make_dc(const platform::PrinterTarget& target);
int backend_raw_start(const std::string& queue, const std::string& document_name);
bool backend_raw_write(int job, const void* data, size_t count);
bool backend_raw_end(int job);
void backend_raw_cancel(int job);
std::string backend_default_printer();
void backend_paper_size(const std::string& queue, int* width, int* length);

}  // namespace output
