#pragma once
// The blur that the window cards and the icon flights animate: a Gaussian
// blur filter named "blur", so that its radius is reachable at the key path
// "filters.blur.inputRadius". It is made by Core Animation's filter class,
// which the system offers only by name; where that class is missing there
// is no blur, and the cards and flights move without one. Main thread.

#include <optional>

#include "ui/layer.h"

namespace strandle {

// The blur of `radius` points, or none when the platform offers no such filter.
std::optional<ui::Filter> blurFilter(double radius);

}  // namespace strandle
