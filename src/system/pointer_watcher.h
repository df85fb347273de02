#pragma once
// Follows the display under the pointer and tells its owner when the pointer
// moves to another display. For now it only carries the callback; following
// the pointer comes with the window-server layer.

#include <cstdint>
#include <functional>
#include <optional>

namespace strandle {

class PointerWatcher {
 public:
  PointerWatcher();
  PointerWatcher(const PointerWatcher&) = delete;
  PointerWatcher& operator=(const PointerWatcher&) = delete;

  // The display under the pointer, once known.
  std::optional<std::uint32_t> display;
  // Called after `display` took a new value.
  std::function<void()> onDisplayChange;
};

}  // namespace strandle
