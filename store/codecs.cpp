// vbase64x with run compression, URL encoding, entity decoding and the UTF-16 copy.
#include "store/codecs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/codepage.h"

namespace store {

namespace {
// The position of a character is its value, so this must agree with b64_value. The run compression
// also writes its run lengths with it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int b64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Includes "=", which decode_plain has to tell apart from characters it skips.
  return -1;
}

void terminate(char* out, size_t n, size_t capacity) {
  // Output that fills the buffer exactly gets no terminator, so callers must go by the returned
  // length or leave a byte to spare.
  if (n < capacity) out[n] = 0;
}

// Expands "!" runs: "!" + length character + repeated character.
std::string expand_runs(size_t in_length, const char* in, size_t limit) {
  std::string out;
  out.reserve(std::min(limit, in_length * 2));
  for (size_t i = 0; i < in_length && out.size() < limit;) {
    if (in[i] == '!' && i + 2 >= in_length) break;  // the input ends inside the run
    if (in[i] == '!') {
      // The length is one base64 character: "!FA" becomes "AAAAA", as F is 5. "A" means 0 and adds
      // nothing, and a character outside the alphabet counts as 63.
      int n = b64_value(uint8_t(in[i + 1]));
      if (n < 0) n = 63;
      size_t count = std::min(size_t(n), limit - out.size());
      out.append(count, in[i + 2]);
      i += 3;
    } else {
      out += in[i++];
    }
  }
  return out;
}

// The length after run expansion, without writing it.
size_t expanded_length(size_t in_length, const char* in) {
  // Has to step through the input exactly as expand_runs does, including the stop at an unfinished
  // run, or the buffer sized from it will not match. It applies no limit.
  size_t total = 0;
  for (size_t i = 0; i < in_length;) {
    if (in[i] == '!' && i + 2 >= in_length) break;
    if (in[i] == '!') {
      int n = b64_value(uint8_t(in[i + 1]));
      total += size_t(n < 0 ? 63 : n);
      i += 3;
    } else {
      ++total;
      ++i;
    }
  }
  return total;
}

size_t decode_plain(size_t in_length, const char* in, size_t out_capacity, char* out) {
  size_t n = 0;
  int group[4];
  int filled = 0;
  bool pad[4] = {};
  auto flush = [&](int count) {
    // Fills up a short last group with zeros that do not count as "=", so it yields three bytes:
    // "QUI=" gives "AB", while "QUI" gives "AB" and a zero byte.
    for (int k = count; k < 4; ++k) {
      group[k] = 0;
      pad[k] = false;
    }
    uint32_t v = uint32_t(group[0]) << 18 | uint32_t(group[1]) << 12 | uint32_t(group[2]) << 6 | uint32_t(group[3]);
    uint8_t bytes[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    // The second byte goes unless the third character is "=", the third unless the fourth is.
    for (int k = 0; k < 3 && n < out_capacity; ++k)
      if (k == 0 || !pad[k + 1]) out[n++] = char(bytes[k]);
  };
  for (size_t i = 0; i < in_length; ++i) {
    unsigned char c = uint8_t(in[i]);
    int v = b64_value(c);
    // Line breaks and other foreign characters are skipped and take no place in a group. "=" does
    // take one, with the value 0.
    if (v < 0 && c != '=') continue;
    group[filled] = v < 0 ? 0 : v;
    pad[filled] = c == '=';
    if (++filled == 4) {
      flush(4);
      filled = 0;
    }
  }
  if (filled > 0) flush(filled);
  return n;
}
}  // namespace

size_t b64x_decode(int options, size_t in_length, const char* in, size_t out_capacity, char* out) {
  if (in_length == 0 || !in) {
    terminate(out, 0, out_capacity);
    return 0;
  }
  size_t n;
  if (options & kB64xCompress) {
    // The limit is applied to the expanded base64 text, not to the decoded bytes, which is why
    // b64x_decodesize asks for more than the bytes alone need.
    std::string expanded = expand_runs(in_length, in, out_capacity);
    n = decode_plain(expanded.size(), expanded.data(), out_capacity, out);
  } else {
    n = decode_plain(in_length, in, out_capacity, out);
  }
  terminate(out, n, out_capacity);
  return n;
}

size_t b64x_decodesize(int options, size_t in_length, const char* in) {
  // Any option set with run compression needs the expanded length (the compressed text is
  // shorter than what it decodes to); a short final group still yields three bytes.
  if (options & kB64xCompress) {
    size_t expanded = expanded_length(in_length, in);
    // The first value leaves room for the whole expanded text, which b64x_decode cuts at the
    // capacity. The second covers short lengths: 5 characters need 7 bytes, not 6, because the
    // last group is rounded up to three.
    return std::max(expanded + 1, (expanded + 3) / 4 * 3 + 1);
  }
  return (in_length + 3) / 4 * 3 + 1;
}

size_t b64x_encodesize(size_t in_length) {
  size_t g = (in_length + 2) / 3;
  // Four characters per group, two for each line break after 76 characters, and the terminator.
  // For 58 bytes there are 20 groups: 80 + 2 + 1 = 83.
  return 4 * g + (8 * g) / 76 + 1;
}

size_t b64x_encode(int options, size_t in_length, const char* in, size_t out_capacity, char* out) {
  if (in_length == 0 || !in) {
    terminate(out, 0, out_capacity);
    return 0;
  }
  std::string text;
  text.reserve(b64x_encodesize(in_length));
  size_t column = 0;
  for (size_t i = 0; i < in_length; i += 3) {
    uint32_t v = uint32_t(uint8_t(in[i])) << 16;
    size_t left = in_length - i;
    if (left > 1) v |= uint32_t(uint8_t(in[i + 1])) << 8;
    if (left > 2) v |= uint32_t(uint8_t(in[i + 2]));
    // Lines are broken only when no option is set. The break is written before the next group and
    // not after a full line, so the text never ends with one.
    if (options == 0 && column == 76) {
      text += "\r\n";
      column = 0;
    }
    text += kAlphabet[(v >> 18) & 63];
    text += kAlphabet[(v >> 12) & 63];
    text += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[v & 63] : '=';
    column += 4;
  }
  size_t n = 0;
  if (options & kB64xCompress) {
    for (size_t i = 0; i < text.size();) {
      size_t run = 1;
      while (i + run < text.size() && text[i + run] == text[i] && run < 63) ++run;
      // Stop only when this piece and the terminator no longer fit: the size estimate
      // then always holds the whole text.
      if (run >= 4) {
        if (n + 4 > out_capacity) break;
        out[n++] = '!';
        out[n++] = kAlphabet[run];
        out[n++] = text[i];
      } else {
        if (n + run + 1 > out_capacity) break;
        for (size_t k = 0; k < run; ++k) out[n++] = text[i];
      }
      i += run;
    }
  } else {
    n = std::min(text.size(), out_capacity);
    std::memcpy(out, text.data(), n);
  }
  terminate(out, n, out_capacity);
  return n;
}

// Writes without a capacity check: out must hold url_encodesize plus one byte for the terminator.
// Everything but ASCII letters and digits is escaped, so "-" becomes "%2d", and a space becomes
// "%20" unless space_as_plus is exactly 1.
size_t url_encode(int space_as_plus, size_t in_length, const char* in, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  size_t n = 0;
  for (size_t i = 0; i < in_length; ++i) {
    unsigned char c = uint8_t(in[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out[n++] = char(c);
    else if (c == ' ' && space_as_plus == 1)
      out[n++] = '+';
    else {
      out[n++] = '%';
      out[n++] = kHex[c >> 4];
      out[n++] = kHex[c & 15];
    }
  }
  out[n] = 0;
  return n;
}

size_t url_encodesize(size_t in_length, const char* in) {
  size_t n = 0;
  for (size_t i = 0; i < in_length; ++i) {
    unsigned char c = uint8_t(in[i]);
    // A space counts as three even though it may be written as "+", so this is an upper limit: "a
    // b" gives 5 and may encode to 3. The terminator is not included.
    n += ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ? 1 : 3;
  }
  return n;
}

// The text never grows, so in_length + 1 bytes are enough for out. It is a single pass whose
// results are not read again: "&amp;lt;" becomes "&lt;", not "<". An "&" that starts none of the
// known names is copied.
size_t entity_decode(size_t in_length, const char* in, char* out) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&acute;", char(180)}};
  size_t n = 0;
  for (size_t i = 0; i < in_length;) {
    if (in[i] == '&') {
      std::string_view rest(in + i, in_length - i);
      bool matched = false;
      for (auto [name, c] : kEntities)
        if (rest.substr(0, name.size()) == name) {
          out[n++] = c;
          i += name.size();
          matched = true;
          break;
        }
      if (matched) continue;
    }
    out[n++] = in[i++];
  }
  out[n] = 0;
  return n;
}

std::u16string widen(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // One unit per byte. The loop variable is unsigned so that bytes above 127 do not turn negative
  // before the lookup.
  for (unsigned char c : text) out += char16_t(platform::cp_ansi_code_point(c));
  return out;
}

std::string b64x_decode(int options, std::string_view in) {
  size_t cap = b64x_decodesize(options, in.size(), in.data());
  std::string out(cap + 1, '\0');
  // The buffer starts at its upper limit and is cut to the length actually decoded, so zero bytes
  // in the data are kept.
  out.resize(b64x_decode(options, in.size(), in.data(), cap, out.data()));
  return out;
}

std::string b64x_encode(int options, std::string_view in) {
  size_t cap = b64x_encodesize(in.size()) + 4;
  std::string out(cap + 1, '\0');
  out.resize(b64x_encode(options, in.size(), in.data(), cap, out.data()));
  return out;
}

std::string url_encode(int space_as_plus, std::string_view in) {
  std::string out(url_encodesize(in.size(), in.data()) + 1, '\0');
  out.resize(url_encode(space_as_plus, in.size(), in.data(), out.data()));
  return out;
}

std::string entity_decode(std::string_view in) {
  std::string out(in.size() + 1, '\0');
  out.resize(entity_decode(in.size(), in.data(), out.data()));
  return out;
}

}  // namespace store
