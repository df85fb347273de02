#pragma once
// What the live window needs to know before it draws a display again: a
// cheap look at what each display shows (its wallpaper, every window with
// its frame, presentation values and what its content draws from, the
// system Dock with its tiles), kept from the last drawing, and the part of
// each display that differs now. The live loop owns one, on the main thread.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "main/host_platform.h"
#include "main/snapshots.h"

namespace strandle {

struct DisplayLook {
  // One thing drawn: a window or the Dock, with the area it may draw on
  // (points, y down, from the display's top left, shadows included).
  struct Part {
    std::uint64_t key = 0;
    base::Rect area;
    std::uint64_t look = 0;
    // It shows what lies behind it blurred: a change under it redraws all of it.
    bool seesThrough = false;
  };
  std::uint64_t ground = 0;  // the display's frame, scale and wallpaper
  std::vector<Part> parts;   // back to front
  bool animating = false;    // something on it changes with time alone
};

DisplayLook lookOfDisplay(const HostPlatform& host, const sim::DisplayState& display,
                          const DisplayScene& scene, double mediaTime);

// The part of a display of `size` points to draw again: nothing when the
// looks agree, the whole display when its ground or the order of its parts
// changed, else the areas of the parts that moved, came, went or changed.
std::optional<base::Rect> damageBetween(const DisplayLook& before, const DisplayLook& after,
                                        base::Size size);

class LiveDamage {
 public:
  struct Damage {
    std::uint32_t display = 0;
    base::Rect area;  // points, y down, from the display's top left
  };
  // Looks at every display and returns what changed since it was last
  // drawn (everything on the first call, or after `forget`). A display drawn
  // less than one of its refreshes ago is held back: its damage waits.
  std::vector<Damage> collect(const HostPlatform& host, double mediaTime);
  // Whether something on a display changed with time alone at the last look.
  bool animating() const { return animating_; }
  // Whether a display's damage waits for its next refresh.
  bool holdsBack() const { return holdsBack_; }
  void forget() { looks_.clear(); }

 private:
  struct Drawn {
    DisplayLook look;
    double at = 0;  // media time
  };
  std::map<std::uint32_t, Drawn> looks_;
  bool animating_ = false;
  bool holdsBack_ = false;
};

}  // namespace strandle
