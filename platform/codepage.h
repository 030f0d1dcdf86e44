// Character sets: the Windows-1252 text of the program and the OEM code page 850 of printers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Converts count bytes from Windows-1252 to code page 850 (a byte without a counterpart
// becomes its nearest letter, or "?"). in and out may be the same buffer.
void cp_ansi_to_oem(const char* in, char* out, size_t count);
// Converts count bytes from code page 850 to Windows-1252 (line-drawing characters become
// "+", "-", "|" and the like). in and out may be the same buffer.
void cp_oem_to_ansi(const char* in, char* out, size_t count);

unsigned char cp_ansi_to_oem_char(unsigned char c);
unsigned char cp_oem_to_ansi_char(unsigned char c);

// The Unicode code point of a Windows-1252 byte. The five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of their value.
uint16_t cp_ansi_code_point(unsigned char c);
// The Windows-1252 byte of a code point; -1 when the code page has none.
int cp_ansi_from_code_point(uint32_t code_point);

}  // namespace platform
