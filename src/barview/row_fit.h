#pragma once
// How wide a bar's row of sections is for a given tile height, and the
// largest tile height at which the row fits its bar. Every size in the row
// follows from one height (bar_sizes.h), so the width is worked out from what
// the row holds, without laying it out; a bar with more apps than room
// shrinks its tiles, as the system Dock does, rather than push the pinned
// apps and the tools off the screen's edges. Plain values; any thread.

#include <cstddef>
#include <vector>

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

// The row's width at tile height `h`, without the padding around it.
double rowWidth(const RowContents& row, double h);

// `barHeight` when the row fits in `available` points; otherwise the largest
// whole tile height below it at which it does, but never below
// `kSmallestTileHeight` (the row may then still be too wide).
double fittedTileHeight(const RowContents& row, double barHeight, double available);

inline constexpr double kSmallestTileHeight = 24;

}  // namespace strandle
