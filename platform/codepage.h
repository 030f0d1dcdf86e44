// Character sets: the Windows-1252 text of the program and the OEM code page 850 of printers.
#pragma once
#include <cstddef>

namespace platform {

// Converts count bytes from Windows-1252 to code page 850 (a byte without a counterpart
// becomes its nearest letter, or "?"). in and out may be the same buffer.
void cp_ansi_to_oem(const char* in, char* out, size_t count);
// Converts count bytes from code page 850 to Windows-1252 (line-drawing characters become
// "+", "-", "|" and the like). in and out may be the same buffer.
void cp_oem_to_ansi(const char* in, char* out, size_t count);

unsigned char cp_ansi_to_oem_char(unsigned char c);
unsigned char cp_oem_to_ansi_char(unsigned char c);

}  // namespace platform
