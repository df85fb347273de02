// Stored property lists (the preferences, the Dock's settings, Finder tags):
// any bytes decode or read as absent, the reader of a list's whole strings
// follows any object table safely and reads again what it writes, and what
// decodes encodes and decodes again. What is read nests within the bound,
// and a binary list that the measure takes (a list it could call too large
// to read) is one the library reads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/binary_plist_expansion.h"
#include "platform/binary_plist_strings.h"
#include "platform/plist.h"
#include "platform/read_bounds.h"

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

}  // namespace

// Lists whose tree passes a few megabytes are read like any other, only
// for longer: they are measured and left out, so that each input stays
// within the fuzzer's time.
constexpr std::uint64_t kFuzzedTree = std::uint64_t{4} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::PlistData bytes(data, data + size);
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
  if (!value) return 0;
  if (nesting(*value) > platform::kMostNesting) std::abort();
  for (const auto format : {platform::PlistFormat::binary, platform::PlistFormat::xml}) {
    const auto again = platform::decodePlist(platform::encodePlist(*value, format));
    if (!again) std::abort();
  }
  return 0;
}
