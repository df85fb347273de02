#pragma once
// One app tile of a bar: the app's icon with its badge, the running dot
// under it (wider for the front app), the highlight while the pointer or a
// drag is over it (a 1.1 scale for large tiles, a soft fill for small ones),
// the pop after a click, the hops while the app launches, and an invisible
// icon while a copy of it bounces or flies in a panel of its own. It owns
// nothing and reads no model: the bar view computes every input and passes
// four callbacks, which get rectangles in the bar view's space (origin top
// left, y down).

#include <functional>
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

struct DockItemView {
  enum class Style { large, small };

  DockItem item;
  Style style = Style::large;
  bool isFrontmost = false;
  ui::Color displayColor{};
  bool isLaunching = false;
  std::optional<std::string> badge{};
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

  // View state kept while a tile of this identity stays on screen; the
  // counters only grow, each step starting one pop or one hop.
  struct State {
    bool isHovered = false;
    base::Rect frame;
    int pops = 0;
    int hops = 0;
  };

  // Paddings around the icon, for the icon square inside the tile.
  double horizontalPadding() const { return style == Style::large ? 0.14 * iconSize : 2; }
  double verticalPadding() const { return style == Style::large ? 0.12 * iconSize : 2; }

  ui::View body() const;
};

}  // namespace strandle
