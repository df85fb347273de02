#pragma once
// A bar's own icon bouncer: the attention bounces and icon flights of one
// bar, each drawn in a borderless panel of its own above the bar and keyed
// by tile key ("pinned:<id>", "running:<group>:<id>", "running::<id>"). An
// app that asks for attention hops its icon above its tile until the bounce
// is dismissed (or no longer wanted); an icon that changes its place on the
// bar flies along an arc to its new tile. While a panel draws a tile's icon,
// the key is in `airborne`, and the tile hides its own.
//
// The bar controller makes one per bar, sets its Space and whether it is
// active (turning it inactive ends every bounce and flight); the bar view
// asks it to bounce, fly and stop. It lives as long as its bar, and a shared
// bouncer as long as a rest or a landing task that holds it. Main thread; the
// task that starts a hop and the hops' and flights' completions hold it
// weakly, and every task compares its bounce or panel with the current entry
// by identity before it acts.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/task.h"
#include "base/weak.h"
#include "flights/bounce_panel.h"
#include "flights/flight_panel.h"
#include "platform/workspace.h"
#include "ui/bitmap.h"

namespace strandle {

class IconBouncer : public std::enable_shared_from_this<IconBouncer> {
 public:
  // One tile's bounce; compared by identity.
  struct Bounce {
    std::unique_ptr<BouncePanel> panel;
    // Whether another cycle follows the current hop.
    bool isWanted = true;
  };

  // Shown before a hop, handed back after it, and the rest between cycles.
  static constexpr double kShowBefore = 0.05;
  static constexpr double kHandBack = 0.05;
  static constexpr double kRest = 0.9;

  IconBouncer();
  ~IconBouncer();
  IconBouncer(const IconBouncer&) = delete;
  IconBouncer& operator=(const IconBouncer&) = delete;

  // The Space of the bouncer's panels; none: the current Space.
  std::optional<std::uint64_t> space;
  // Whether bounces and flights may start; turning it false ends them all.
  base::Observable<bool> isActive{true};
  // Tile keys whose icon a panel draws now; the tiles hide their own.
  base::Observable<std::set<std::string>> airborne;

  std::map<std::string, std::shared_ptr<Bounce>> bounces;
  std::map<std::string, std::shared_ptr<FlightPanel>> flights;

  // Draws an icon for the panels (the bar's own icon pictures); a plain
  // picture of the icon's artwork or colour when unset.
  std::function<ui::Bitmap(const platform::Icon&)> drawIcon;

  // The tile `id` wants attention with its icon square `rect` (screen
  // coordinates); a running bounce moves there.
  void bounce(const std::string& id, const platform::Icon& icon, base::Rect rect);
  // The tile `id` no longer wants attention: its bounce ends after the hop.
  void unwant(const std::string& id);
  // Flies the tile's icon from one screen rectangle to another.
  void fly(const std::string& id, const platform::Icon& icon, base::Rect from, base::Rect to);
  // Ends the flight and the bounce of the tile `id` at once.
  void dismiss(const std::string& id);
  // Ends the flight of the tile `id` at once (the pointer entered the tile).
  void removeFlightPanel(const std::string& id);

 private:
  void refresh(bool wasActive);
  void beginHop(const std::string& id, const std::shared_ptr<Bounce>& bounce);
  void endHop(const std::string& id, const std::shared_ptr<Bounce>& bounce);
  void land(const std::string& id, const std::shared_ptr<FlightPanel>& panel);
  void removeBounce(const std::string& id);
  void setAirborne(const std::string& id, bool isAirborne);
  ui::Bitmap iconBitmap(const platform::Icon& icon) const;
  void moveToSpace(const ui::Window& panel) const;

  static base::Task<void> startHopLater(base::WeakPtr<IconBouncer> weak, std::string id,
                                        std::shared_ptr<Bounce> bounce);
  // Holds a shared bouncer (`held`) through the rest; one that is not
  // shared only weakly.
  static base::Task<void> restThenHop(std::shared_ptr<IconBouncer> held,
                                      base::WeakPtr<IconBouncer> weak, std::string id,
                                      std::shared_ptr<Bounce> bounce);
  // Holds a shared bouncer (`held`) until it has removed the landed flight;
  // one that is not shared only weakly.
  static base::Task<void> removeLanded(std::shared_ptr<IconBouncer> held,
                                       base::WeakPtr<IconBouncer> weak, std::string id,
                                       std::shared_ptr<FlightPanel> panel);

  bool wasActive_ = true;
  base::Subscription activeWatch_;
  // Declared last: the tasks stop acting once the bouncer goes.
  base::WeakPtrFactory<IconBouncer> weak_{this};
};

}  // namespace strandle
