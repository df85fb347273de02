#pragma once
// How wide a bar's row of sections is at given tile sizes, and the largest
// tile sizes at which the row fits its bar. Every size in the row follows
// from the bar height and one scale (bar_sizes.h), so the width is worked out from what
// the row holds, without laying it out; a bar with more apps than room
// shrinks its tiles, as the system Dock does, rather than push the pinned
// apps and the tools off the screen's edges. Plain values; any thread.

#include <cstddef>
#include <vector>

#include "barview/bar_sizes.h"

namespace strandle {

struct RowContents {
  // One group of window apps: its tiles, whether it stands in a desktop
  // ring, and whether a separator from the previous display leads it.
  struct Group {
    std::size_t tiles = 0;
    bool isRing = false;
    bool hasSeparator = false;
  };
  std::size_t pinned = 0;
  std::vector<Group> groups;
  std::size_t emptyDesktops = 0;
  double warningWidth = 0;  // none: 0
  std::size_t background = 0;
  // The number of items of each favourites tile.
  std::vector<std::size_t> favorites;
  bool showsTrash = false;
  std::size_t tools = 0;
};

// The row's width with its tiles at `sizes`, without the padding around it.
double rowWidth(const RowContents& row, const TileSizes& sizes);

// The sizes of `barHeight` when the row fits in `available` points;
// otherwise every tile scaled down together, by the largest scale at which
// the row fits, the grids and the tools no smaller than kSmallestHitSide
// while the rest can give way, and smaller still when nothing else fits or
// when holding them would leave a tile that gives way smaller than the
// smallest tile of every tile scaled together.
TileSizes fittedSizes(const RowContents& row, double barHeight, double available);

}  // namespace strandle
