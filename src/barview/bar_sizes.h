#pragma once
// Every size in a bar follows from the bar height h: the rows of the two-row
// grids, the small and large app icons, the Trash and favourites icons, the
// dividers between sections and the separators between displays. Halves
// round away from zero (24.5 becomes 25).

#include <algorithm>
#include <cmath>

namespace strandle::barsize {

// Nearest whole number, halves away from zero.
inline double round(double x) {
  return std::round(x);
}

// A row of the pinned and background grids, and the side of a tool button.
inline double gridRow(double h) {
  return std::floor((h - 10) / 2);
}
// The icon of a tile in a two-row grid.
inline double smallIcon(double h) {
  return gridRow(h) - 4;
}
// The icon of a tile in a window-app group.
inline double largeIcon(double h) {
  return std::clamp(round(0.74 * h), 28.0, 76.0);
}
// The Trash and favourites icons.
inline double trashIcon(double h) {
  return std::clamp(round(0.62 * h), 24.0, 64.0);
}
// The dividers between sections.
inline double divider(double h) {
  return 0.55 * h;
}
// The separator before the first group of every display but the first.
inline double separator(double h) {
  return 0.35 * h;
}

}  // namespace strandle::barsize

namespace strandle {

// No grid tile or tool button is made smaller than this to fit a crowded
// row (unless the bar's own size is smaller, or nothing else would fit):
// below it a pointer can hardly hit them and the tools' symbols overlap.
inline constexpr double kSmallestHitSide = 12;

// The sizes a bar's tiles are drawn at: those of the bar height, or all of
// them scaled down together, as the system Dock does, when the row would not
// fit the bar at that height.
struct TileSizes {
  double gridRow = 0;      // a row of the two-row grids; the side of a tool button
  double largeIcon = 0;    // the icon of a window-app tile
  double trashIcon = 0;    // the Trash and favourites icons
  double tileSpacing = 2;  // between window-app tiles and groups
  double favoriteSpacing = 6;  // between favourites tiles
  double divider = 0;      // the dividers' height
  double separator = 0;    // the separators' height

  double smallIcon() const { return std::max(gridRow - 4, 1.0); }
  double largeTile() const { return 1.28 * largeIcon; }
  double trashTile() const { return 1.28 * trashIcon; }

  // At bar height `h`, every tile scaled by `scale` (0 to 1); whole points
  // for the sides, so icons stay sharp. With `keepsHitSide` the grids and the
  // tools stay at kSmallestHitSide at least.
  static TileSizes at(double h, double scale = 1, bool keepsHitSide = true) {
    if (scale >= 1)
      return {barsize::gridRow(h), barsize::largeIcon(h), barsize::trashIcon(h), 2, 6,
              barsize::divider(h), barsize::separator(h)};
    const double floorSide = keepsHitSide ? std::min(barsize::gridRow(h), kSmallestHitSide) : 1;
    TileSizes s;
    s.gridRow = std::max(std::floor(barsize::gridRow(h) * scale), floorSide);
    s.largeIcon = std::max(std::floor(barsize::largeIcon(h) * scale), 1.0);
    s.trashIcon = std::max(std::floor(barsize::trashIcon(h) * scale), 1.0);
    // The gaps shrink with the tiles only once these are small, so that any
    // number of apps still finds room.
    s.tileSpacing = std::min(2.0, s.largeTile() / 10);
    s.favoriteSpacing = std::min(6.0, s.trashTile() / 5);
    s.divider = barsize::divider(h) * scale;
    s.separator = barsize::separator(h) * scale;
    return s;
  }
};

}  // namespace strandle
