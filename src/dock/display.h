#pragma once
// A screen as several parts of the program need it: its display number and
// its bounds in the window server's global coordinates (origin at the top
// left of the main display, y down). `Display::all` lists the screens from
// left to right, `Display::best` finds the display holding most of a window.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry.h"

namespace platform {
struct Screen;
}

namespace strandle {

struct Display {
  std::uint32_t id = 0;
  base::Rect bounds;

  friend bool operator==(const Display&, const Display&) = default;

  // Every screen, ordered by the horizontal centre of its bounds, then by its
  // top edge; equal keys keep the screen-list order.
  static std::vector<Display> all();
  // The same from the screen list read already (`Screens::screens`).
  static std::vector<Display> all(const std::vector<platform::Screen>& screens);
  // `displays` in the order `all` gives.
  static std::vector<Display> ordered(std::vector<Display> displays);
  // The display holding the largest part of `rect` (the first of equal
  // parts); none when no display holds any of it.
  static std::optional<std::uint32_t> best(const base::Rect& rect,
                                           const std::vector<Display>& displays);
};

// The display number of a screen: its "NSScreenNumber", or 0 when the
// screen's device description holds none (or something else).
std::uint32_t displayID(const platform::Screen& screen);

}  // namespace strandle
