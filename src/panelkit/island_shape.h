#pragma once
// The island as a bar draws it, and as the settings window's miniature of
// the bar draws it: the look's edge gap, roundness and padding as they are
// stored, held only where a bar cannot draw them, as a window or a shape of
// the system holds its own sizes. An edge gap past half the bar leaves an
// island of no height and a negative one an island as tall as the bar,
// never taller than the panel that holds it; the corners run from square to
// half circles; the padding from none to half the bar's width on each side.
// The look itself keeps what was stored. Values only.
//
//   const IslandShape island = IslandShape::of(look, barFrame.size);
//   row.padding(EdgeInsets::horizontal(island.padding)).frame(std::nullopt, island.height);

#include "base/geometry.h"
#include "stores/bar_look.h"

namespace strandle {

struct IslandShape {
  // The bar's height less the edge gap above and below.
  double height = 0;
  // Half the height times the roundness, to the nearest whole point; from 0
  // to half the height.
  double radius = 0;
  // Between the island's ends and its first and last icons.
  double padding = 0;

  // The island of a bar `bar` large.
  static IslandShape of(const BarLook& look, base::Size bar);
};

}  // namespace strandle
