// "history.json" of the clipboard: any bytes decode or give the reason they
// do not; nothing may escape.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "clipboard/history_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded =
      strandle::decodeHistory(std::string_view(reinterpret_cast<const char*>(data), size));
  if (decoded.entries) (void)strandle::encodeHistory(*decoded.entries);
  return 0;
}
