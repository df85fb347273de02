#pragma once
// The island as a bar draws it, and as the settings window's miniature of
// the bar draws it: the look's edge gap, roundness and padding as they are
// stored, held only where the system would hold them. A negative edge gap
// makes the island taller than its bar (its panel clips it, as a window
// clips its content), and one past half the bar leaves an island of no
// height, as a frame takes a negative height; the corners run from square
// to half circles, as a rounded rectangle draws no larger radius. The
// padding is as stored: a negative one lets the row reach past the island's
// ends. The look itself keeps what was stored. Values only.
//
//   const IslandShape island = IslandShape::of(look, barFrame.height());
//   row.padding(EdgeInsets::horizontal(island.padding)).frame(std::nullopt, island.height);

#include "stores/bar_look.h"

namespace strandle {

struct IslandShape {
  // The bar's height less the edge gap above and below; at least 0.
  double height = 0;
  // Half the height times the roundness, to the nearest whole point; from 0
  // to half the height.
  double radius = 0;
  // Between the island's ends and its first and last icons; negative when
  // the row reaches past the ends.
  double padding = 0;

  // The island of a bar `barHeight` high.
  static IslandShape of(const BarLook& look, double barHeight);
};

}  // namespace strandle
