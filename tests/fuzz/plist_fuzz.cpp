// Stored property lists (the preferences, the Dock's settings, Finder tags):
// any bytes decode or read as absent, the reader of a list's whole strings
// follows any object table safely and reads again what it writes, and what
// decodes encodes and decodes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/binary_plist_expansion.h"
#include "platform/binary_plist_strings.h"
#include "platform/plist.h"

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
  if (!value) return 0;
  for (const auto format : {platform::PlistFormat::binary, platform::PlistFormat::xml}) {
    const auto again = platform::decodePlist(platform::encodePlist(*value, format));
    if (!again) std::abort();
  }
  return 0;
}
