// The stored form of a DockProfile. Keys are written in declaration order and
// the tile size as the shortest text that reads back as the same 32-bit
// float, as a default JSON encoder writes them.

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "dock/dock_profile.h"
#include "platform/json_reading.h"
#include "platform/json_text.h"

namespace strandle {

namespace {

using ProfileJSON = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                         std::int64_t, std::uint64_t, float>;

std::optional<std::int32_t> int32Value(const ProfileJSON& v) {
  if (v.is_number_integer()) {
    const std::int64_t i = v.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() ||
        i > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(i);
  }
  if (v.is_number_float()) {
    const double d = v.get<float>();
    if (std::trunc(d) != d || d < std::numeric_limits<std::int32_t>::min() ||
        d > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(d);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DockProfile::toJSON() const {
  if (!std::isfinite(tileSize)) return std::nullopt;
  ProfileJSON j = ProfileJSON::object();
  j["tileSize"] = tileSize;
  j["autoHide"] = autoHide;
  j["orientation"] = orientation;
  j["pinning"] = pinning;
  j["magnification"] = magnification;
  return platform::jsonText(j);
}

std::optional<DockProfile> DockProfile::fromJSON(const std::string& json) {
  const auto read = platform::readJSON<ProfileJSON>(json);
  if (!read || !read->is_object()) return std::nullopt;
  const ProfileJSON& j = *read;
  const auto member = [&j](const char* key) -> const ProfileJSON* {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  };
  const ProfileJSON* tile = member("tileSize");
  const ProfileJSON* hide = member("autoHide");
  const ProfileJSON* orientation = member("orientation");
  const ProfileJSON* pinning = member("pinning");
  const ProfileJSON* magnify = member("magnification");
  if (!tile || !tile->is_number() || !hide || !hide->is_boolean() || !orientation || !pinning ||
      !magnify || !magnify->is_boolean())
    return std::nullopt;
  const auto o = int32Value(*orientation);
  const auto p = int32Value(*pinning);
  if (!o || !p) return std::nullopt;
  DockProfile profile;
  profile.tileSize = tile->get<float>();
  profile.autoHide = hide->get<bool>();
  profile.orientation = *o;
  profile.pinning = *p;
  profile.magnification = magnify->get<bool>();
  if (!profile.isValid()) return std::nullopt;
  return profile;
}

}  // namespace strandle
