// Stored property lists (the preferences, the Dock's settings, Finder tags):
// any bytes decode or read as absent, the reader of a list's whole strings
// follows any object table safely and reads again what it writes, and what
// decodes encodes and decodes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/binary_plist_strings.h"
#include "platform/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::PlistData bytes(data, data + size);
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
