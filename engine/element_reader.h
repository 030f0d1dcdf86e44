// The element reader: walks a two-level XML document (root, containers, items) against an
// ordered table of container registrations, hands every item to its handler as one text of
// "name=value," pairs, and writes the pictures of an "images" container into "BMP:".
#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

constexpr int kElemMaxRegistrations = 49;
constexpr size_t kElemNameMax = 40;      // container and item names
constexpr size_t kElemTagNameMax = 255;  // tag names read from the document
constexpr size_t kElemAttrMax = 40;      // attribute names and values
constexpr size_t kElemAttrEntries = 20;  // name, value, name, value, ... (10 attributes)
constexpr size_t kElemContentMax = 255;  // element content
constexpr size_t kElemPairsMax = 511;    // the pairs text handed to a handler
constexpr size_t kElemPictureNameMax = 255;

// Attributes of a container's start tag: alternately a name and its value, unused entries empty.
using ElemAttributes = std::array<std::string, kElemAttrEntries>;

// Called per item (container, item name, pairs text, 20, attributes); for a container without
// items once per container, with the container's name as item name and "name=content," as pairs.
using ElemHandler = std::function<void(std::string_view container, std::string_view item, std::string_view pairs,
                                       int attribute_count, const ElemAttributes& attributes)>;

// Results of elem_read.
enum class ElemResult {
  kElemOk = 0,
  kElemNoTag = 1,           // no tag where one was expected (end of text, text outside a tag)
  kElemBadRoot = 2,         // the document does not begin with the root, or a malformed tag
  kElemMisplaced = 3,       // a required container missing or out of place, a non-repeatable one again
  kElemBadItem = 4,         // a container holds an element other than its item
  kElemBadChild = 5,        // an item's child not closed after its content, or not "image" in "images"
  kElemImageNotClosed = 6,  // an "image" not closed
  kElemOutOfOrder = 7,      // a container after a later one, or an item-less container not closed
};

// Empties the registration table.
void elem_clear();
// Adds a registration at the end: 0, or 1 when the table already holds 49 (nothing is added).
// The first registration names the root element. Names are cut to 40 characters.
int elem_register(int required, std::string_view container, int repeatable, std::string_view item, int has_items,
                  ElemHandler handler);
// Walks the document against the registrations: 0 when the root's end tag was reached, else
// one of the results above. Handlers keep what they received before an error.
ElemResult elem_read(std::string_view document);
// How often the container of registration index (0 is the root) was seen in the last read; -1
// for an index out of range.
int elem_seen(int index);

}  // namespace engine
