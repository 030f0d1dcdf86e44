// The character conversion of a printer, chosen by its filter type.
#pragma once
#include <cstddef>

namespace output {

struct PrinterSetting;

// Converts exactly count bytes of in into out (they may be the same buffer).
void printer_convert(const PrinterSetting& printer, const char* in, char* out, size_t count);

}  // namespace output
