/*
 * Lays the cards out in balanced rows. gridFrame() makes the rectangle and cardOrigin() reads the
 * number of columns back from its width, so both must keep to the same pitch.
 */
#include "previews/card_grid.h"

#include <algorithm>
#include <cmath>

namespace strandle {

namespace {

// The width or height of `n` cards of `size` side by side.
double span(std::size_t n, double size) {
  return static_cast<double>(n) * size + static_cast<double>(n > 0 ? n - 1 : 0) * CardGrid::kGap;
}

}  // namespace

base::Rect gridFrame(std::size_t count, base::Rect anchor, base::Rect panel) {
  // The last card needs no gap after it, so one gap is added to the room: a panel 1440 wide gives
  // 1432 / 236, six columns. Ten cards then make two rows of five, 1172 wide.
  const double room = (panel.width() - 2 * CardGrid::kMargin + CardGrid::kGap) / CardGrid::kPitchX;
  const std::size_t fit = room >= 1 ? static_cast<std::size_t>(room) : 1;
  const std::size_t rows = (count + fit - 1) / fit;
  const std::size_t usedRows = std::max<std::size_t>(rows, 1);
  const std::size_t columns = (count + usedRows - 1) / usedRows;
  const double width = span(columns, CardGrid::kCardWidth);
  const double height = span(usedRows, CardGrid::kCardHeight);
  double x = anchor.midX() - width / 2;
  x = std::max(x, panel.minX() + CardGrid::kMargin);
  // Wider than the panel: the right edge wins.
  x = std::min(x, panel.maxX() - CardGrid::kMargin - width);
  return {x, anchor.maxY() + CardGrid::kLift, width, height};
}

base::Point cardOrigin(std::size_t index, std::size_t count, base::Rect grid) {
  const double perRowRounded = std::round((grid.width() + CardGrid::kGap) / CardGrid::kPitchX);
  const std::size_t perRow = perRowRounded >= 1 ? static_cast<std::size_t>(perRowRounded) : 1;
  const std::size_t row = index / perRow, column = index % perRow;
  // A short last row counts only its own cards: of seven in rows of four, row 1 holds three and
  // starts 350 left of the middle.
  const std::size_t inRow = count > row * perRow ? std::min(count - row * perRow, perRow) : 0;
  const double rowWidth = span(inRow, CardGrid::kCardWidth);
  return {grid.midX() - rowWidth / 2 + static_cast<double>(column) * CardGrid::kPitchX,
          grid.maxY() - CardGrid::kCardHeight - static_cast<double>(row) * CardGrid::kPitchY};
}

}  // namespace strandle
