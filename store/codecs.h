// Text codecs for binary content: vbase64x (Base64 with run compression), URL encoding,
// XML entity decoding, and the UTF-16 copy of a text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace store {

// vbase64x options.
constexpr int kB64xOneLine = 1;   // no line breaks
constexpr int kB64xCompress = 2;  // runs of the Base64 text

// Each writes at most out_capacity bytes plus a terminating zero when room is left (the
// size routines give a capacity that suffices including the terminator) and returns the
// bytes written without it. The decoders may work in place.
size_t b64x_decode(int options, size_t in_length, const char* in, size_t out_capacity, char* out);
size_t b64x_decodesize(int options, size_t in_length, const char* in);
size_t b64x_encode(int options, size_t in_length, const char* in, size_t out_capacity, char* out);
size_t b64x_encodesize(size_t in_length);
size_t url_encode(int space_as_plus, size_t in_length, const char* in, char* out);
size_t url_encodesize(size_t in_length, const char* in);
size_t entity_decode(size_t in_length, const char* in, char* out);
// A UTF-16 copy of a Windows-1252 text.
std::u16string widen(std::string_view text);

// Convenience forms on strings.
std::string b64x_decode(int options, std::string_view in);
std::string b64x_encode(int options, std::string_view in);
std::string url_encode(int space_as_plus, std::string_view in);
std::string entity_decode(std::string_view in);

}  // namespace store
