#pragma once
// The plain icon tile of the bar for what is neither an app nor a tool: the
// Trash and each item of a favourite tile. It draws one icon on a rounded
// highlight that lights up while the pointer rests on it, while its panel or
// stack is open, or while a drag hovers over it, and reports a click and
// every hover change with the tile's frame (in the bar view's space, origin
// top left). The highlight shows at once and fades over 0.1 s.

#include <functional>
#include <string>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/view.h"

namespace strandle {

struct TileView {
  ui::Bitmap icon;
  std::string name;
  double iconSize = 0;
  bool isSmall = false;
  bool isOpen = false;
  bool isDropTarget = false;
  std::function<void(base::Rect)> action{};
  std::function<void(bool, base::Rect)> hover{};

  // View state kept while the tile keeps its identity.
  struct State {
    bool isHovered = false;
    base::Rect frame;
  };

  ui::View body() const;
};

}  // namespace strandle
