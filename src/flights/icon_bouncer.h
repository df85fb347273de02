#pragma once
// A bar's own icon bouncer: the attention bounces and icon flights of one bar,
// shown in panels of its own, keyed by tile key ("pinned:<id>",
// "running:<group>:<id>"). For now it keeps what the bar controller sets (the
// Space its panels live in and whether they are active) and what the bar's
// tiles ask for: the bounce each tile wants and the flights asked for. No
// panel is drawn yet, so no icon is ever airborne.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/geometry.h"
#include "base/observable.h"
#include "platform/workspace.h"

namespace strandle {

class IconBouncer {
 public:
  // The bounce of one tile: the icon square on screen and whether the tile
  // still wants it (a bounce that is no longer wanted ends after its hop).
  struct Bounce {
    platform::Icon icon;
    base::Rect rect;
    bool isWanted = true;
  };
  // An icon flying from one screen rectangle to another.
  struct Flight {
    platform::Icon icon;
    base::Rect from;
    base::Rect to;
  };

  IconBouncer() = default;
  IconBouncer(const IconBouncer&) = delete;
  IconBouncer& operator=(const IconBouncer&) = delete;

  // The Space of the bouncer's panels; none: every Space.
  std::optional<std::uint64_t> space;
  // Whether its panels may be on screen; observers hear changes.
  base::Observable<bool> isActive{true};
  // Tile keys whose icon a panel draws now; the tiles hide their own.
  base::Observable<std::set<std::string>> airborne;

  std::map<std::string, Bounce> bounces;
  std::map<std::string, Flight> flights;

  // The tile `id` wants attention with its icon square `rect`.
  void bounce(const std::string& id, const platform::Icon& icon, base::Rect rect) {
    bounces[id] = Bounce{icon, rect, true};
  }
  // The tile `id` no longer wants attention.
  void unwant(const std::string& id) {
    if (auto it = bounces.find(id); it != bounces.end()) it->second.isWanted = false;
  }
  // Flies the tile's icon from one screen rectangle to another.
  void fly(const std::string& id, const platform::Icon& icon, base::Rect from, base::Rect to) {
    flights[id] = Flight{icon, from, to};
  }
  // The tile `id` left the screen: its bounce and flight go with it.
  void dismiss(const std::string& id) {
    bounces.erase(id);
    removeFlightPanel(id);
  }
  // The tile `id` is hovered: a flight panel over it goes.
  void removeFlightPanel(const std::string& id) {
    flights.erase(id);
    if (airborne->count(id)) {
      auto set = airborne.get();
      set.erase(id);
      airborne.set(std::move(set));
    }
  }
};

}  // namespace strandle
