// Small helpers of the platform's value types.

#include <string_view>

#include "platform/accessibility.h"
#include "platform/menus.h"
#include "platform/spaces.h"
#include "platform/window_server.h"

namespace platform {

PlistValue rectDictionary(const base::Rect& rect) {
  PlistDict members;
  members.reserve(4);
  // In key order: each goes at the end.
  members.emplace("Height", rect.size.height);
  members.emplace("Width", rect.size.width);
  members.emplace("X", rect.origin.x);
  members.emplace("Y", rect.origin.y);
  return PlistValue(std::move(members));
}

// Gives nothing unless all four members are present and numbers; other keys are passed over, so a
// dictionary with extra members still reads.
std::optional<base::Rect> rectFromDictionary(const PlistValue& value) {
  const PlistDict* dict = value.dict();
  if (!dict) return std::nullopt;
  // One pass over the members, matched as views: no key is made for a search.
  const PlistValue* members[4] = {};
  for (const auto& [key, member] : *dict) {
    const std::string_view k = key;
    if (k == "X")
      members[0] = &member;
    else if (k == "Y")
      members[1] = &member;
    else if (k == "Width")
      members[2] = &member;
    else if (k == "Height")
      members[3] = &member;
  }
  double v[4];
  for (int i = 0; i < 4; ++i) {
    // Must come before real() below, whose result is dereferenced unchecked.
    if (!members[i] || !members[i]->isNumber()) return std::nullopt;
    v[i] = *members[i]->real();
  }
  return base::Rect(v[0], v[1], v[2], v[3]);
}

// Values of 2^63 and above are stored as negative integers: 2^64 - 1 goes in as -1. The cast in
// readNumberArray turns them back, so the pair round-trips the full unsigned range.
PlistValue numberArray(const std::vector<std::uint64_t>& values) {
  PlistArray out;
  out.reserve(values.size());
  for (auto v : values) out.emplace_back(static_cast<std::int64_t>(v));
  return PlistValue(std::move(out));
}

// One entry that is no integer refuses the whole list, while an empty array gives an empty list,
// which callers can tell from nothing.
std::optional<std::vector<std::uint64_t>> readNumberArray(const PlistValue& value) {
  const PlistArray* array = value.array();
  if (!array) return std::nullopt;
  std::vector<std::uint64_t> out;
  out.reserve(array->size());
  for (const auto& item : *array) {
    if (!item.isInteger()) return std::nullopt;
    out.push_back(static_cast<std::uint64_t>(*item.integer()));
  }
  return out;
}

// A null `space` gives nothing, as does an id that is missing or no integer, so a lookup's result
// can be passed straight in.
std::optional<SpaceID> spaceID64(const PlistValue* space) {
  const PlistValue* id = space ? space->find(spacekey::kID64) : nullptr;
  if (!id || !id->isInteger()) return std::nullopt;
  return static_cast<SpaceID>(*id->integer());
}

// All or nothing: a single member that is no dictionary gives null, so callers may use dict() on
// each entry unchecked. An empty array passes. The array is not copied; the pointer is the one
// array() gave.
const PlistArray* entryList(const PlistValue* value) {
  const PlistArray* array = value ? value->array() : nullptr;
  if (!array) return nullptr;
  for (const PlistValue& member : *array)
    if (!member.dict()) return nullptr;
  return array;
}

AXValue AXValue::elements(const std::vector<AXElement>& list) {
  std::vector<AXValue> out(list.begin(), list.end());
  return AXValue(std::move(out));
}

// Only a held string counts: numbers and URLs are not turned into text.
std::optional<std::string> AXValue::string() const {
  if (auto s = std::get_if<std::string>(&v_)) return *s;
  return std::nullopt;
}

// Numbers convert by comparison with zero, so -1 and 0.5 are true and 0 is false; text such as
// "true" gives nothing.
std::optional<bool> AXValue::boolean() const {
  if (auto b = std::get_if<bool>(&v_)) return *b;
  if (auto i = std::get_if<std::int64_t>(&v_)) return *i != 0;
  if (auto d = std::get_if<double>(&v_)) return *d != 0;
  return std::nullopt;
}

// Integers beyond 2^53 may be rounded, as a double cannot hold them all: 2^53 + 1 comes back as
// 2^53.
std::optional<double> AXValue::number() const {
  if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto d = std::get_if<double>(&v_)) return *d;
  if (auto b = std::get_if<bool>(&v_)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

std::optional<AXElement> AXValue::element() const {
  if (auto e = std::get_if<AXElement>(&v_)) return *e;
  return std::nullopt;
}

// A single item that is no element makes the whole result nothing rather than a shorter list; an
// empty array gives an empty list.
std::optional<std::vector<AXElement>> AXValue::elementArray() const {
  const auto* a = array();
  if (!a) return std::nullopt;
  std::vector<AXElement> out;
  out.reserve(a->size());
  for (const auto& item : *a) {
    auto e = item.element();
    if (!e) return std::nullopt;
    out.push_back(*e);
  }
  return out;
}

std::optional<std::string> AXValue::url() const {
  if (auto u = std::get_if<URL>(&v_)) return u->absoluteString;
  return std::nullopt;
}

std::optional<base::Point> AXValue::point() const {
  if (auto p = std::get_if<base::Point>(&v_)) return *p;
  return std::nullopt;
}

std::optional<base::Size> AXValue::size() const {
  if (auto s = std::get_if<base::Size>(&v_)) return *s;
  return std::nullopt;
}

std::optional<base::Rect> AXValue::rect() const {
  if (auto r = std::get_if<base::Rect>(&v_)) return *r;
  return std::nullopt;
}

std::vector<std::string> Menu::titles() const {
  std::vector<std::string> out;
  out.reserve(items.size());
  // Separators keep their place as "-", so an index here is the same index in `items`.
  for (const auto& item : items) out.push_back(item.isSeparator ? "-" : item.title);
  return out;
}

}  // namespace platform
