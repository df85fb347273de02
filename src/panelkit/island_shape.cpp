#include "panelkit/island_shape.h"

#include <algorithm>
#include <cmath>

namespace strandle {

IslandShape IslandShape::of(const BarLook& look, base::Size bar) {
  const double barHeight = std::max(bar.height, 0.0);
  const double barWidth = std::max(bar.width, 0.0);
  IslandShape island;
  island.height = std::clamp(barHeight - 2 * look.islandInset.get(), 0.0, barHeight);
  // Halves round away from zero, the bound as the radius: a roundness of 1
  // or less gives the radius unchanged.
  island.radius = std::clamp(std::round(0.5 * island.height * look.islandRoundness.get()), 0.0,
                             std::round(island.height / 2));
  island.padding = std::clamp(look.islandPadding.get(), 0.0, barWidth / 2);
  return island;
}

}  // namespace strandle
