// The JSON the preferences hold as data: the favourites ("shelf", "stacks",
// "folderStacks") and the saved Dock profile. As the settings read them, a
// JSON error means "unreadable"; any other exception, or a crash, is a fault.
// Read as the settings read it: within the nesting a read takes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dock/dock_profile.h"
#include "files/favorite_tile.h"
#include "files/stack_item.h"
#include "platform/json_reading.h"

namespace {

template <class T>
void decode(const nlohmann::json& json) {
  try {
    (void)json.get<T>();
  } catch (const nlohmann::json::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)strandle::DockProfile::fromJSON(text);
  const auto json = platform::readJSON(text);
  if (!json) return 0;
  decode<std::vector<strandle::FavoriteTile>>(*json);
  decode<std::vector<strandle::StackItem>>(*json);
  decode<std::map<std::string, strandle::StackItem>>(*json);
  return 0;
}
