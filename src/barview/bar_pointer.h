#pragma once
// Follows the pointer over and near the bars. For now it carries what the
// application controller connects: the provider of the shown bars' frames
// and the callback for a pointer near a bar.

#include <functional>
#include <vector>

#include "base/geometry.h"

namespace strandle {

class BarPointer {
 public:
  BarPointer();
  BarPointer(const BarPointer&) = delete;
  BarPointer& operator=(const BarPointer&) = delete;

  // The frames of the shown bars (screen coordinates).
  std::function<std::vector<base::Rect>()> barFrames;
  // The pointer location (screen coordinates) when it moves near a bar.
  std::function<void(base::Point)> onMoveNear;
};

}  // namespace strandle
