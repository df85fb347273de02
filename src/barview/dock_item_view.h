#pragma once
// One app tile of a bar: the app's icon with its badge, the running dot
// under it (wider for the front app), the highlight while the pointer or a
// drag is over it (a 1.1 scale for large tiles, a soft fill for small ones),
// the pop after a click, the hops while the app launches, and an invisible
// icon while a copy of it bounces or flies in a panel of its own. It owns
// nothing and reads no model: the bar view computes every input and passes
// four callbacks, which get rectangles in the bar view's space (origin top
// left, y down), and, where the tile reads its badge itself, a badge source.
//
// A change touches as little of the tile as it can: the hover is read only
// in a scope of its own (the scale of a large tile's icon, the fill of a
// small one), the badge only in the badge's, and the running dot is kept
// while it looks the same. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "model/dock_item.h"
#include "ui/view.h"

namespace strandle {

// The badge of a tile: a red capsule with the text, or a plain red dot.
struct BadgeView {
  std::string text;
  double iconSize = 0;
  bool isDot = false;

  ui::View body() const;
};

// Where a tile reads its badge itself: `read` gives the badge now, `watch`
// subscribes `invalidate` to its changes and returns what keeps the
// subscription (as ui::Observing takes it). Sources with the same `key` read
// the same badge.
struct BadgeSource {
  std::string key;
  std::function<std::optional<std::string>()> read;
  std::function<std::shared_ptr<void>(std::function<void()>)> watch;
};

struct DockItemView {
  enum class Style { large, small };

  DockItem item;
  Style style = Style::large;
  bool isFrontmost = false;
  ui::Color displayColor{};
  bool isLaunching = false;
  std::optional<std::string> badge{};
  // When set, the tile shows this source's badge instead of `badge`, read in
  // a scope of its own: a new badge re-evaluates the badge alone.
  std::shared_ptr<const BadgeSource> badgeSource{};
  bool isDropTarget = false;
  bool needsAttention = false;
  bool isAirborne = false;
  double iconSize = 0;
  bool isInRing = false;
  bool popsOnClick = false;
  // The icon square while attention is wanted; nothing when it is not.
  std::function<void(std::optional<base::Rect>)> bounce{};
  std::function<void(base::Rect)> action{};
  std::function<void(bool, base::Rect)> hover{};
  // A drag has rested on the tile for 0.15 s.
  std::function<void(base::Rect)> dragRest{};

  // Whether the pointer is over the tile, with the invalidation of the one
  // scope that reads it (see ui::State).
  using Hover = ui::State<bool>::Box;
  // View state kept while a tile of this identity stays on screen; the
  // counters only grow, each step starting one pop or one hop. A hover
  // changes `hover` only, not this state: it costs no pass over the tile.
  struct State {
    std::shared_ptr<Hover> hover;  // made with the state
    base::Rect frame;
    int pops = 0;
    int hops = 0;
  };

  // Paddings around the icon, for the icon square inside the tile.
  double horizontalPadding() const { return style == Style::large ? 0.14 * iconSize : 2; }
  double verticalPadding() const { return style == Style::large ? 0.12 * iconSize : 2; }

  ui::View body() const;
  // The same, for a tile its caller made once: the tile's closures share it.
  static ui::View body(std::shared_ptr<const DockItemView> tile);
};

}  // namespace strandle
