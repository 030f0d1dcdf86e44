// Fuzzes the XML tag reader: the text and the file variant must read the same tags,
// attributes and contents from the same bytes, within their bounds, and always end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/table_xml.h"
#include "store/vfh.h"
#include "support/fuzz_support.h"

using namespace store;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

struct Step {
  XmlTagResult result;
  std::string tag;
  XmlAttributes attributes;
  std::string content;
};

void check_bounds(const Step& s) {
  require(int(s.result) >= -1 && int(s.result) <= 2);
  require(s.tag.size() <= kXmlTagNameMax);
  require(s.content.size() <= kXmlContentMax);
  for (const auto& a : s.attributes) require(a.size() <= kXmlAttrMax + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (bmfuzz::fresh_context(), true);
  (void)ready;
  if (size == 0) return 0;
  // The first byte chooses which outputs are asked for.
  const bool want_attributes = data[0] & 1;
  const bool want_content = data[0] & 2;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string path = bmfuzz::write_scratch("tags.xml", text);
  VfhFile fh(path, "rb");
  require(fh != nullptr);
  int lookahead = 0;
  size_t pos = 0;
  // Every tag takes at least two characters, so a reading that goes on longer loops.
  for (size_t steps = 0; steps <= text.size() / 2 + 1; ++steps) {
    Step a, b;
    size_t before = pos;
    a.result =
        xml_nexttag(text, pos, a.tag, want_attributes ? &a.attributes : nullptr, want_content ? &a.content : nullptr);
    b.result = xml_nexttag(fh, lookahead, b.tag, want_attributes ? &b.attributes : nullptr,
                           want_content ? &b.content : nullptr);
    check_bounds(a);
    check_bounds(b);
    require(pos <= text.size());
    require(a.result == b.result && a.tag == b.tag && a.attributes == b.attributes && a.content == b.content);
    if (xml_failed(a.result)) break;
    require(pos > before);
    (void)xml_tagis(a.tag, "tabledata");
  }
  return 0;
}
