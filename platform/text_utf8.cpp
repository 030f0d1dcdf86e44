// Windows-1252 <-> UTF-8 over the code page table of platform/codepage.
#include "platform/text_utf8.h"

#include <cstdint>

#include "platform/codepage.h"

namespace platform {
namespace {
void put_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence of two or more bytes at text[i] (shortest
// form, no surrogates, at most U+10FFFF) and its code point; 0 when there is none.
size_t utf8_sequence(std::string_view text, size_t i, uint32_t* cp) {
  auto byte = [&](size_t k) { return i + k < text.size() ? uint8_t(text[i + k]) : uint8_t(0); };
  auto cont = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
  uint8_t c = byte(0);
  if (c >= 0xC2 && c <= 0xDF && cont(1)) {
    *cp = uint32_t(c & 0x1F) << 6 | (byte(1) & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
    uint32_t v = uint32_t(c & 0x0F) << 12 | uint32_t(byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    uint32_t v =
        uint32_t(c & 0x07) << 18 | uint32_t(byte(1) & 0x3F) << 12 | uint32_t(byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    if (v < 0x10000 || v > 0x10FFFF) return 0;
    *cp = v;
    return 4;
  }
  return 0;
}
}  // namespace

std::string cp1252_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (unsigned char c : text) put_utf8(out, cp_ansi_code_point(c));
  return out;
}

std::string utf8_to_cp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t len = utf8_sequence(text, i, &cp);
    if (len == 0) {
      out += text[i++];  // not UTF-8: the byte as it is
      continue;
    }
    i += len;
    int b = cp_ansi_from_code_point(cp);
    out += b < 0 ? '?' : char(b);
  }
  return out;
}

std::string text_to_system(std::string_view text) { return cp1252_to_utf8(text); }

std::string display_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    size_t len = utf8_sequence(text, i, &cp);
    if (len > 0) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      put_utf8(out, cp_ansi_code_point(uint8_t(text[i++])));
    }
  }
  return out;
}
}  // namespace platform
