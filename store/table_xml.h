// The table XML dialect: the tag reader, vtable and tabledata readers, the XML data file
// writer, and the five entities.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "store/table.h"

namespace store {

struct FileHandle;

// Attribute entries: name, value, name, value, ... (values at 1, 3, 5).
using XmlAttributes = std::array<std::string, 20>;
constexpr size_t kXmlTagNameMax = 17;
constexpr size_t kXmlContentMax = 5000;
constexpr size_t kXmlAttrMax = 254;
constexpr size_t kXmlEscapedMax = 5000;

// Results of the tag reader.
enum class XmlTagResult : int { kSelfClosing = -1, kTag = 0, kNoTag = 1, kMalformed = 2 };
// No tag was read (the end of the text, or a malformed tag).
constexpr bool xml_failed(XmlTagResult r) { return r == XmlTagResult::kNoTag || r == XmlTagResult::kMalformed; }

// Text variant: pos is moved past the tag (and its content, leaving it on the next "<").
XmlTagResult xml_nexttag(std::string_view text, size_t& pos, std::string& tag, XmlAttributes* attributes = nullptr,
                         std::string* content = nullptr);
// File variant: lookahead holds one pending character (0 before the first call, -1 at end).
XmlTagResult xml_nexttag(FileHandle* fh, int& lookahead, std::string& tag, XmlAttributes* attributes = nullptr,
                         std::string* content = nullptr);
// Case-insensitive match of the expected word at the start of a tag name.
bool xml_tagis(std::string_view tag, std::string_view word);

TableHandle tb_fromxml(std::string_view table_name, std::string_view text);
[[nodiscard]] TbResult tb_readtabledata(TableHandle t, std::string_view text, size_t& pos);
// File statuses (see store/table.h): 0 read or written, other numbers say why not.
int tb_loadxml(TableHandle t, int capacity, std::string_view data_path);
int tb_savexml(TableHandle t, std::string_view data_path);
// The vtable text of a table (description and records), as tb_fromxml reads it.
std::string tb_toxml(TableHandle t);

std::string xml_escape(std::string_view value);
void xml_unescape(std::string& text);

}  // namespace store
