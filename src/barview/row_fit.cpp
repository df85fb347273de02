#include "barview/row_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "barview/bar_sizes.h"

namespace strandle {

namespace {

constexpr double kSectionSpacing = 6;
constexpr double kGridSpacing = 2;
constexpr double kDivider = 1 + 2 * 2;    // the line and its padding
constexpr double kSeparator = 2 + 2 * 6;  // the capsule and its padding
constexpr double kRingPadding = 2 * 3;

// `count` items of `width` with `spacing` between them.
double run(std::size_t count, double width, double spacing) {
  if (count == 0) return 0;
  return static_cast<double>(count) * width + static_cast<double>(count - 1) * spacing;
}

// A two-row grid of `count` cells of side `side`, filled column by column.
double twoRows(std::size_t count, double side) {
  return run((count + 1) / 2, side, kGridSpacing);
}

// The side of the smallest tile the row holds at `sizes`.
double smallestTile(const RowContents& row, const TileSizes& sizes) {
  const bool hasBox =
      std::any_of(row.favorites.begin(), row.favorites.end(), [](std::size_t n) { return n >= 2; });
  const bool hasSingle =
      std::any_of(row.favorites.begin(), row.favorites.end(), [](std::size_t n) { return n < 2; });
  const bool hasWindowApp =
      row.emptyDesktops > 0 || std::any_of(row.groups.begin(), row.groups.end(),
                                           [](const RowContents::Group& g) { return g.tiles > 0; });
  double smallest = std::numeric_limits<double>::infinity();
  if (row.pinned > 0 || row.background > 0 || row.tools > 0 || hasBox)
    smallest = std::min(smallest, sizes.gridRow);
  if (hasWindowApp) smallest = std::min(smallest, sizes.largeTile());
  if (row.showsTrash || hasSingle) smallest = std::min(smallest, sizes.trashTile());
  return smallest;
}

}  // namespace

double rowWidth(const RowContents& row, const TileSizes& sizes) {
  const double gridRow = sizes.gridRow;
  const double largeTile = sizes.largeTile();
  const double trashTile = sizes.trashTile();
  const double spacing = sizes.tileSpacing;

  double windowApps = 0;
  std::size_t entries = 0;
  for (const RowContents::Group& g : row.groups) {
    double entry = run(g.tiles, largeTile, spacing) + (g.isRing ? kRingPadding : 0);
    if (g.hasSeparator) entry += kSeparator + spacing;
    windowApps += entry;
    ++entries;
  }
  windowApps += static_cast<double>(row.emptyDesktops) * (largeTile + kRingPadding);
  entries += row.emptyDesktops;
  if (entries > 1) windowApps += static_cast<double>(entries - 1) * spacing;

  double favorites = 0;
  for (const std::size_t items : row.favorites)
    favorites += items >= 2 ? 2 * gridRow + 2 : trashTile;
  if (row.favorites.size() > 1)
    favorites += static_cast<double>(row.favorites.size() - 1) * sizes.favoriteSpacing;

  // Pinned, divider, window apps, spacer, background, divider, favourites,
  // tools; the warning and the Trash when shown.
  std::size_t sections = 8;
  double width = twoRows(row.pinned, gridRow) + kDivider + windowApps +
                 twoRows(row.background, gridRow) + kDivider + favorites +
                 twoRows(row.tools, gridRow);
  if (row.warningWidth > 0) {
    width += row.warningWidth;
    ++sections;
  }
  if (row.showsTrash) {
    width += trashTile;
    ++sections;
  }
  return width + static_cast<double>(sections - 1) * kSectionSpacing;
}

TileSizes fittedSizes(const RowContents& row, double barHeight, double available) {
  const TileSizes full = TileSizes::at(barHeight);
  if (rowWidth(row, full) <= available) return full;
  // The width only grows with the scale: the largest scale that fits, to a
  // thousandth of a point of icon.
  const auto largestFitting = [&](bool keepsHitSide) -> std::optional<double> {
    if (rowWidth(row, TileSizes::at(barHeight, 0, keepsHitSide)) > available) return std::nullopt;
    double fits = 0, fitsNot = 1;
    while (fitsNot - fits > 1e-5) {
      const double mid = (fits + fitsNot) / 2;
      (rowWidth(row, TileSizes::at(barHeight, mid, keepsHitSide)) <= available ? fits : fitsNot) =
          mid;
    }
    return fits;
  };
  const TileSizes together = TileSizes::at(barHeight, largestFitting(false).value_or(0), false);
  // Holding the grids is worth it only while the tiles that give way stay
  // no smaller than the smallest tile of every tile scaled together: a row
  // that only just fits so would squeeze the Trash to a speck where it
  // could stand as large as the grids.
  if (const auto scale = largestFitting(true)) {
    const TileSizes held = TileSizes::at(barHeight, *scale, true);
    if (smallestTile(row, held) >= smallestTile(row, together)) return held;
  }
  return together;
}

}  // namespace strandle
