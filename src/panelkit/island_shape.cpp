#include "panelkit/island_shape.h"

#include <algorithm>
#include <cmath>

namespace strandle {

IslandShape IslandShape::of(const BarLook& look, double barHeight) {
  IslandShape island;
  island.height = std::max(std::max(barHeight, 0.0) - 2 * look.islandInset.get(), 0.0);
  // Halves round away from zero, the bound as the radius: a roundness of 1
  // or less gives the radius unchanged.
  island.radius = std::clamp(std::round(0.5 * island.height * look.islandRoundness.get()), 0.0,
                             std::round(island.height / 2));
  island.padding = look.islandPadding.get();
  return island;
}

}  // namespace strandle
