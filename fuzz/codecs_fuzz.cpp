// Fuzzes the text codecs: b64x_decode with every option set (into buffers of exactly the
// size the size routine promises, and in place), encode/decode round trips, entity_decode
// and URL encoding with their size routines.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "store/codecs.h"
#include "support/fuzz_support.h"

using namespace store;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool url_safe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '%' || c == '+';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  if (size == 0) return 0;
  const int options = data[0] & 3;
  // The second byte picks a short output capacity to check the bounds are kept.
  const size_t short_capacity = size > 1 ? data[1] : 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Decoding into exactly the promised capacity (heap blocks, so an overrun is caught).
  size_t capacity = b64x_decodesize(options, in.size(), in.data());
  std::vector<char> out(capacity);
  size_t n = b64x_decode(options, in.size(), in.data(), capacity, out.data());
  require(n <= capacity);
  // With the promised capacity nothing is cut, so a larger block gives the same bytes.
  std::vector<char> wide(capacity + 64);
  size_t n_wide = b64x_decode(options, in.size(), in.data(), wide.size(), wide.data());
  require(n_wide == n && std::memcmp(wide.data(), out.data(), n) == 0);
  std::string as_string = b64x_decode(options, in);
  require(as_string.size() == n && std::memcmp(as_string.data(), out.data(), n) == 0);

  // A small capacity keeps the bound.
  std::vector<char> small(short_capacity);
  size_t n_small = b64x_decode(options, in.size(), in.data(), small.size(), small.data());
  require(n_small <= short_capacity);

  // In place, as the job reader decodes its payload (options without run expansion).
  if ((options & kB64xCompress) == 0) {
    std::vector<char> place(in.begin(), in.end());
    place.push_back('\0');
    size_t n_place = b64x_decode(options, in.size(), place.data(), place.size(), place.data());
    size_t expect = std::min(n, place.size());
    require(n_place == expect && std::memcmp(place.data(), out.data(), expect) == 0);
  }

  // Round trips of the bytes through every option set.
  for (int encode_options = 0; encode_options < 4; ++encode_options) {
    std::string encoded = b64x_encode(encode_options, in);
    require(encoded.size() <= b64x_encodesize(in.size()) + 4);
    std::string decoded = b64x_decode(encode_options, encoded);
    require(decoded == in);
  }
  {
    size_t cap = b64x_encodesize(in.size());
    std::vector<char> enc(cap);
    size_t m = b64x_encode(0, in.size(), in.data(), cap, enc.data());
    require(m < cap);
    require(b64x_decode(0, std::string_view(enc.data(), m)) == in);
  }

  // Entities: never longer than the input.
  std::vector<char> ent(in.size() + 1);
  size_t e = entity_decode(in.size(), in.data(), ent.data());
  require(e <= in.size());
  require(entity_decode(in) == std::string_view(ent.data(), e));

  // URL encoding: exactly the promised size, only safe characters.
  size_t usize = url_encodesize(in.size(), in.data());
  for (int plus = 0; plus < 2; ++plus) {
    std::vector<char> url(usize + 1);
    size_t u = url_encode(plus, in.size(), in.data(), url.data());
    require(u <= usize);
    if (!plus) require(u == usize);
    for (size_t i = 0; i < u; ++i) require(url_safe(url[i]));
  }

  require(widen(in).size() == in.size());
  return 0;
}
