// The character conversion of a printer: OEM code page conversions and the printer's table.
#include "output/settings_convert.h"

#include <cstring>

#include "output/settings.h"
#include "platform/codepage.h"

namespace output {

namespace {
void by_table(const PrinterSetting& p, const char* in, char* out, size_t count) {
  // The cast to uint8_t keeps bytes from 0x80 up from becoming negative indexes where char is
  // signed. Each byte is read before its place is written, so in and out may be the same buffer.
  for (size_t i = 0; i < count; ++i) out[i] = char(p.conversion[uint8_t(in[i])]);
}
void copy(const char* in, char* out, size_t count) {
  if (in != out && count) std::memmove(out, in, count);
}
}  // namespace

void printer_convert(const PrinterSetting& p, const char* in, char* out, size_t count) {
  const bool no_filter = (p.flags & kPrNoFilter) != 0;
  switch (p.filter_type) {
    case 1:
      platform::cp_oem_to_ansi(in, out, count);
      break;
    case 2:
      platform::cp_ansi_to_oem(in, out, count);
      break;
    case 6:
      if (no_filter) {
        copy(in, out, count);
      } else {
        platform::cp_ansi_to_oem(in, out, count);
        // The second pass runs in place on out, so the table is indexed by the OEM bytes just
        // produced, not by the bytes of in.
        by_table(p, out, out, count);
      }
      break;
    default:
      if (no_filter)
        copy(in, out, count);
      else
        by_table(p, in, out, count);
      break;
  }
}

}  // namespace output
