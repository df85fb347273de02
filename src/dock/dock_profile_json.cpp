// The stored form of a DockProfile. Keys are written in declaration order and
// the tile size as the shortest text that reads back as the same 32-bit
// float, as a default JSON encoder writes them. Numbers are read as doubles,
// as the Mac's JSON decoder reads them: an integer field takes only a number
// that is exactly an Int32 (3.0 is 3, 3.00000001 is none), and the tile
// size is that double narrowed to a Float.

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "dock/dock_profile.h"
#include "platform/json_reading.h"
#include "platform/json_text.h"

namespace strandle {

namespace {

// Written with 32-bit floats, so that the tile size is the shortest text of
// the Float itself; read with doubles, so that no integer field is rounded
// into one on the way in.
using ProfileJSON = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                         std::int64_t, std::uint64_t, float>;
using ReadJSON = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                      std::int64_t, std::uint64_t, double>;

std::optional<std::int32_t> int32Value(const ReadJSON& v) {
  constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int32_t>::max();
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(kHighest)) return std::nullopt;
    return static_cast<std::int32_t>(u);
  }
  if (v.is_number_integer()) {
    const std::int64_t i = v.get<std::int64_t>();
    if (i < kLowest || i > kHighest) return std::nullopt;
    return static_cast<std::int32_t>(i);
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::trunc(d) != d || d < kLowest || d > kHighest) return std::nullopt;
    return static_cast<std::int32_t>(d);
  }
  return std::nullopt;
}

// A number as a Float; none when it lies beyond what a Float holds.
std::optional<float> floatValue(const ReadJSON& v) {
  const double d = v.get<double>();
  if (!(std::abs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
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
  const auto read = platform::readJSON<ReadJSON>(json);
  if (!read || !read->is_object()) return std::nullopt;
  const ReadJSON& j = *read;
  const auto member = [&j](const char* key) -> const ReadJSON* {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  };
  const ReadJSON* tile = member("tileSize");
  const ReadJSON* hide = member("autoHide");
  const ReadJSON* orientation = member("orientation");
  const ReadJSON* pinning = member("pinning");
  const ReadJSON* magnify = member("magnification");
  if (!tile || !tile->is_number() || !hide || !hide->is_boolean() || !orientation || !pinning ||
      !magnify || !magnify->is_boolean())
    return std::nullopt;
  const auto size = floatValue(*tile);
  const auto o = int32Value(*orientation);
  const auto p = int32Value(*pinning);
  if (!size || !o || !p) return std::nullopt;
  DockProfile profile;
  profile.tileSize = *size;
  profile.autoHide = hide->get<bool>();
  profile.orientation = *o;
  profile.pinning = *p;
  profile.magnification = magnify->get<bool>();
  if (!profile.isValid()) return std::nullopt;
  return profile;
}

}  // namespace strandle
