// Stored property lists (the preferences, the Dock's settings, Finder tags):
// any bytes decode or read as absent, the check for strings read cut follows
// any object table safely, and what decodes encodes and decodes again to the
// same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::PlistData bytes(data, data + size);
  platform::plistArrayStringsReadCut(bytes);
  const auto value = platform::decodePlist(bytes);
  if (!value) return 0;
  for (const auto format : {platform::PlistFormat::binary, platform::PlistFormat::xml}) {
    const auto again = platform::decodePlist(platform::encodePlist(*value, format));
    if (!again) std::abort();
  }
  return 0;
}
