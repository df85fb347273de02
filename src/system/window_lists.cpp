/*
 * Reads the window server's list and turns each dictionary entry into a WindowInfo, in the order
 * the server gave. An entry passes through two steps: its members are gathered as pointers in one
 * pass, then tested and converted, and one failed test drops the entry. Nothing is kept between
 * calls.
 */
#include <cmath>
#include <string_view>
#include <variant>

#include "platform/platform.h"
#include "platform/private_functions.h"
#include "platform/window_server.h"
#include "system/window_presence.h"

namespace strandle {

namespace {

// Each entry's members are read in one pass over the dictionary, matched by
// length first: no search per key and no key made for a lookup.
struct Members {
  // These point into the dictionary, which must outlive them. A key that is absent leaves its
  // pointer null, so each one is tested before use.
  const platform::PlistValue* number = nullptr;
  const platform::PlistValue* layer = nullptr;
  const platform::PlistValue* ownerPID = nullptr;
  const platform::PlistValue* alpha = nullptr;
  const platform::PlistValue* bounds = nullptr;
  const platform::PlistValue* isOnscreen = nullptr;
  const platform::PlistValue* name = nullptr;

  explicit Members(const platform::PlistDict& dict) {
    namespace key = platform::windowkey;
    for (const auto& [name_, value] : dict) {
      const std::string_view k = name_;
      if (k == std::string_view(key::kNumber))
        number = &value;
      else if (k == std::string_view(key::kLayer))
        layer = &value;
      else if (k == std::string_view(key::kOwnerPID))
        ownerPID = &value;
      else if (k == std::string_view(key::kAlpha))
        alpha = &value;
      else if (k == std::string_view(key::kBounds))
        bounds = &value;
      else if (k == std::string_view(key::kIsOnscreen))
        isOnscreen = &value;
      else if (k == std::string_view(key::kName))
        name = &value;
    }
  }
};

std::optional<WindowInfo> windowInfo(const platform::PlistValue& entry) {
  const platform::PlistDict* dict = entry.dict();
  if (!dict) return std::nullopt;
  const Members m(*dict);
  // A missing layer counts against the entry just as a layer other than 0 does.
  if (!m.layer || !m.layer->isNumber() || *m.layer->integer() != 0) return std::nullopt;
  if (!m.ownerPID || !m.ownerPID->isNumber()) return std::nullopt;
  // Unlike the layer, a missing or non-numeric alpha lets the entry through; only a number not
  // above 0 drops it.
  if (m.alpha && m.alpha->isNumber() && !(*m.alpha->real() > 0)) return std::nullopt;
  if (!m.bounds) return std::nullopt;
  const auto bounds = platform::rectFromDictionary(*m.bounds);
  if (!bounds) return std::nullopt;
  // Both sides must reach their minimum: 60 × 40 stays, 500 × 39 goes.
  if (bounds->width() < 60 || bounds->height() < 40) return std::nullopt;

  WindowInfo info;
  info.pid = static_cast<std::int32_t>(*m.ownerPID->integer());
  info.bounds = *bounds;
  if (m.number && m.number->isNumber()) info.id = static_cast<std::uint32_t>(*m.number->integer());
  if (const platform::PlistValue* on = m.isOnscreen) {
    // The flag is accepted as a boolean or as a number, where nonzero means on screen; in any
    // other form it stays false.
    if (auto b = on->boolean())
      info.isOnScreen = *b;
    else if (on->isNumber())
      info.isOnScreen = *on->real() != 0;
  }
  if (m.name)
    if (const auto* title = std::get_if<std::string>(&m.name->storage())) info.title = *title;
  return info;
}

}  // namespace

std::vector<WindowInfo> WindowPresence::windowList(std::uint32_t options) {
  std::vector<WindowInfo> out;
  const auto list = platform::Platform::current().windowServer().copyWindowInfo(options, 0);
  // A list that could not be had looks the same to the caller as one without windows.
  if (!list) return out;
  out.reserve(list->size());
  for (const auto& entry : *list)
    if (auto info = windowInfo(entry)) out.push_back(std::move(*info));
  return out;
}

std::optional<WindowPresence::WindowListCreate> WindowPresence::windowListCreate() {
  return platform::Platform::current().symbols().lookup(platform::sym::CGWindowListCreate);
}

}  // namespace strandle
