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
