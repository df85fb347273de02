// Stored property lists (the preferences, the Dock's settings, Finder tags):
// any bytes decode or read as absent, the reader of a list's whole strings
// follows any object table safely and reads again what it writes, and what
// decodes encodes and decodes again. What is read nests within the bound,
// and a binary list that the measure takes (a list it could call too large
// to read) is one the library reads. A text the measure walks whole is one
// the library parses and one it refuses is one the library refuses, with
// the root the library makes; a text too large to read is one it parses.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <plist/plist.h>

#include "platform/binary_plist_expansion.h"
#include "platform/binary_plist_strings.h"
#include "platform/plist.h"
#include "platform/read_bounds.h"
#include "platform/xml_plist_measure.h"

namespace {

// How many arrays and dictionaries the value's deepest member lies in,
// followed without recursion.
std::uint64_t nesting(const platform::PlistValue& value) {
  std::uint64_t most = 0;
  std::vector<std::pair<const platform::PlistValue*, std::uint64_t>> open = {{&value, 0}};
  while (!open.empty()) {
    const auto [v, depth] = open.back();
    open.pop_back();
    if (const auto* array = v->array()) {
      most = std::max(most, depth + 1);
      for (const auto& item : *array) open.push_back({&item, depth + 1});
    } else if (const auto* dict = v->dict()) {
      most = std::max(most, depth + 1);
      for (const auto& [key, item] : *dict) open.push_back({&item, depth + 1});
    }
  }
  return most;
}

// What the library makes of a text as decodePlist hands it over: whether it
// parses it, and the root's kind.
struct Parsed {
  bool parses = false;
  bool isDictionary = false;
  bool isArrayOfStrings = false;
};

Parsed parsedByTheLibrary(const std::uint8_t* data, std::size_t size) {
  plist_t node = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size), &node);
  Parsed parsed{node != nullptr};
  if (plist_get_node_type(node) == PLIST_DICT) parsed.isDictionary = true;
  if (plist_get_node_type(node) == PLIST_ARRAY) {
    parsed.isArrayOfStrings = true;
    for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i)
      if (plist_get_node_type(plist_array_get_item(node, i)) != PLIST_STRING)
        parsed.isArrayOfStrings = false;
  }
  plist_free(node);
  return parsed;
}

// A text the measure walks whole (within the nesting bound) is parsed by
// the library exactly when the measure says so, to the same kind of root.
void checkTheTextMeasure(const std::uint8_t* data, std::size_t size) {
  const platform::PlistData bytes(data, data + size);
  const auto measure = platform::measureXmlPlist(bytes);
  if (measure && measure->nesting > platform::kMostNesting) return;
  const Parsed parsed = parsedByTheLibrary(data, size);
  if (parsed.parses != measure.has_value()) std::abort();
  if (measure && (measure->isDictionary != parsed.isDictionary ||
                  measure->isArrayOfStrings != parsed.isArrayOfStrings))
    std::abort();
  if (platform::isTooLargeToRead(bytes) && !parsed.parses) std::abort();
}

}  // namespace

// Lists whose tree passes a few megabytes are read like any other, only
// for longer: they are measured and left out, so that each input stays
// within the fuzzer's time.
constexpr std::uint64_t kFuzzedTree = std::uint64_t{4} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::PlistData bytes(data, data + size);
  if (!platform::isBinaryPlist(bytes)) checkTheTextMeasure(data, size);
  if (platform::isTooLargeToRead(bytes)) return 0;
  if (const auto tree = platform::binaryPlistExpansion(bytes); tree && *tree > kFuzzedTree)
    return 0;
  if (const auto strings = platform::binaryPlistRootStrings(bytes)) {
    const auto written = platform::encodeBinaryPlistStrings(*strings);
    if (!written || platform::binaryPlistRootStrings(*written) != strings) std::abort();
  }
  const auto value = platform::decodePlist(bytes);
  if (platform::isBinaryPlist(bytes) && platform::binaryPlistExpansion(bytes) && !value)
    std::abort();
  // What the library parses within the bounds, decodePlist reads.
  if (platform::fitsReadBounds(bytes) && !value) std::abort();
  if (!value) return 0;
  if (nesting(*value) > platform::kMostNesting) std::abort();
  for (const auto format : {platform::PlistFormat::binary, platform::PlistFormat::xml}) {
    const auto again = platform::decodePlist(platform::encodePlist(*value, format));
    if (!again) std::abort();
  }
  return 0;
}
