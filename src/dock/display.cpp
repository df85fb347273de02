/*
 * Builds the display list by pairing each screen's number with the window server's bounds for it,
 * sorts that list, and finds the display that a rectangle overlaps most. Both forms of `all` end
 * in `ordered`, while `best` takes the displays in the order it is given, and that order settles
 * ties.
 */
#include "dock/display.h"

#include <algorithm>

#include "base/main_thread.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "platform/window_server.h"

namespace strandle {

std::vector<Display> Display::ordered(std::vector<Display> displays) {
  std::stable_sort(displays.begin(), displays.end(), [](const Display& a, const Display& b) {
    expectMainThread("Display ordering");
    // Displays stacked with the same centre fall through to the top edge; y runs down, so the
    // upper one comes first.
    if (a.bounds.midX() != b.bounds.midX()) return a.bounds.midX() < b.bounds.midX();
    return a.bounds.minY() < b.bounds.minY();
  });
  return displays;
}

std::optional<std::uint32_t> Display::best(const base::Rect& rect,
                                           const std::vector<Display>& displays) {
  std::optional<std::uint32_t> winner;
  double largest = 0;
  for (const Display& display : displays) {
    const base::Rect part = rect.intersection(display.bounds);
    const double area = part.isNull() ? 0 : part.width() * part.height();
    // Strictly larger than a start of 0: a display that merely touches the rectangle never wins,
    // and the first of equal parts stays.
    if (area > largest) {
      largest = area;
      winner = display.id;
    }
  }
  return winner;
}

}  // namespace strandle

namespace strandle {

std::uint32_t displayID(const platform::Screen& screen) {
  const auto it = screen.deviceDescription.find(platform::kNSScreenNumber);
  if (it == screen.deviceDescription.end()) return 0;
  // The number is taken whether it is stored as an integer or as a real.
  if (const auto n = it->second.integer()) return static_cast<std::uint32_t>(*n);
  if (const auto d = it->second.real()) return static_cast<std::uint32_t>(*d);
  return 0;
}

std::vector<Display> Display::all() {
  return all(platform::Platform::current().screens().screens());
}

std::vector<Display> Display::all(const std::vector<platform::Screen>& screens) {
  auto& platform = platform::Platform::current();
  std::vector<Display> displays;
  displays.reserve(screens.size());
  for (const platform::Screen& screen : screens) {
    expectMainThread("Display.all");
    const std::uint32_t id = displayID(screen);
    displays.push_back({id, platform.windowServer().displayBounds(id)});
  }
  return ordered(std::move(displays));
}

}  // namespace strandle
