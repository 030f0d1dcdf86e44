// Windows-1252 <-> UTF-8.
#include "platform/text_utf8.h"

#include <cstdint>

namespace platform {
namespace {
// Code points of bytes 0x80..0x9F in Windows-1252 (0 where the code page leaves a hole).
const uint16_t k1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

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
}  // namespace

std::string cp1252_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (unsigned char c : text) {
    uint32_t cp = c;
    if (c >= 0x80 && c < 0xA0) cp = k1252High[c - 0x80] ? k1252High[c - 0x80] : c;
    put_utf8(out, cp);
  }
  return out;
}

std::string utf8_to_cp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto cont = [&](size_t k) { return k < text.size() && (uint8_t(text[k]) & 0xC0) == 0x80; };
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    uint32_t cp = c;
    size_t len = 1;
    if ((c & 0xE0) == 0xC0 && c >= 0xC2 && cont(i + 1)) {
      cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
      len = 3;
    } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = 0x110000;  // beyond the code page in any case
      len = 4;
    }
    i += len;
    // A byte that starts no valid sequence is kept as it is (text that was never UTF-8).
    if (len == 1 || (cp >= 0xA0 && cp < 0x100)) {
      out += char(cp);
      continue;
    }
    char mapped = '?';
    if (cp >= 0x80 && cp < 0xA0 && k1252High[cp - 0x80] == 0) {
      mapped = char(cp);  // the code page's holes travel as the control characters they became
    } else {
      for (int k = 0; k < 32; ++k)
        if (k1252High[k] == cp) {
          mapped = char(0x80 + k);
          break;
        }
    }
    out += mapped;
  }
  return out;
}

}  // namespace platform
