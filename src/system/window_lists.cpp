#include <cmath>

#include "platform/platform.h"
#include "platform/private_functions.h"
#include "platform/window_server.h"
#include "system/window_presence.h"

namespace strandle {

namespace {

// The keys as strings made once: a lookup then builds no key of its own.
struct Keys {
  std::string number = platform::windowkey::kNumber;
  std::string layer = platform::windowkey::kLayer;
  std::string ownerPID = platform::windowkey::kOwnerPID;
  std::string alpha = platform::windowkey::kAlpha;
  std::string bounds = platform::windowkey::kBounds;
  std::string isOnscreen = platform::windowkey::kIsOnscreen;
  std::string name = platform::windowkey::kName;
};

std::optional<WindowInfo> windowInfo(const platform::PlistValue& entry, const Keys& key) {
  if (!entry.dict()) return std::nullopt;
  const platform::PlistValue* layer = entry.find(key.layer);
  if (!layer || !layer->isNumber() || *layer->integer() != 0) return std::nullopt;
  const platform::PlistValue* owner = entry.find(key.ownerPID);
  if (!owner || !owner->isNumber()) return std::nullopt;
  if (const platform::PlistValue* alpha = entry.find(key.alpha); alpha && alpha->isNumber()) {
    if (!(*alpha->real() > 0)) return std::nullopt;
  }
  const platform::PlistValue* boundsValue = entry.find(key.bounds);
  if (!boundsValue) return std::nullopt;
  const auto bounds = platform::rectFromDictionary(*boundsValue);
  if (!bounds) return std::nullopt;
  if (bounds->width() < 60 || bounds->height() < 40) return std::nullopt;

  WindowInfo info;
  info.pid = static_cast<std::int32_t>(*owner->integer());
  info.bounds = *bounds;
  if (const platform::PlistValue* number = entry.find(key.number); number && number->isNumber())
    info.id = static_cast<std::uint32_t>(*number->integer());
  if (const platform::PlistValue* on = entry.find(key.isOnscreen)) {
    if (auto b = on->boolean())
      info.isOnScreen = *b;
    else if (on->isNumber())
      info.isOnScreen = *on->real() != 0;
  }
  if (const platform::PlistValue* name = entry.find(key.name); name && name->isString())
    info.title = *name->string();
  return info;
}

}  // namespace

std::vector<WindowInfo> WindowPresence::windowList(std::uint32_t options) {
  std::vector<WindowInfo> out;
  const auto list = platform::Platform::current().windowServer().copyWindowInfo(options, 0);
  if (!list) return out;
  out.reserve(list->size());
  const Keys keys;
  for (const auto& entry : *list)
    if (auto info = windowInfo(entry, keys)) out.push_back(std::move(*info));
  return out;
}

std::optional<WindowPresence::WindowListCreate> WindowPresence::windowListCreate() {
  return platform::Platform::current().symbols().lookup(platform::sym::CGWindowListCreate);
}

}  // namespace strandle
