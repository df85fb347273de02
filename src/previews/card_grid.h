#pragma once
// Where the window cards stand: the rectangle of the whole grid above the
// hovered tile, and the origin of each card in it. The rows are balanced
// (10 cards with room for 8 columns make 2 rows of 5) and a shorter last row
// sits centred under the full ones. Pure functions of screen rectangles
// (origin at the bottom left of the main screen, y up); any thread.

#include <cstddef>

#include "base/geometry.h"

namespace strandle {

struct CardGrid {
  static constexpr double kCardWidth = 228;
  static constexpr double kCardHeight = 174;
  static constexpr double kGap = 8;
  static constexpr double kPitchX = kCardWidth + kGap;
  static constexpr double kPitchY = kCardHeight + kGap;
  // Kept free at the panel's left and right edges.
  static constexpr double kMargin = 8;
  // From the tile's top to the grid's bottom.
  static constexpr double kLift = 8;
};

// The grid of `count` cards over `anchor` in a panel of frame `panel`.
base::Rect gridFrame(std::size_t count, base::Rect anchor, base::Rect panel);
// The bottom-left corner of card `index` of `count` in `grid`; row 0 is the top row.
base::Point cardOrigin(std::size_t index, std::size_t count, base::Rect grid);

}  // namespace strandle
