#pragma once
// A declarative view that shows a layer at its presentation values: what
// moves, fades or scales on its own (the pointer's glow) without a pass over
// the tree it sits in. The layer is placed in the view's parent space (the
// hosting view's, unless an effect moves the view), not at the view's
// frame; the view itself takes any size it is offered and draws nothing
// else. Whoever owns the layer changes it; a window's backing store redraws
// the area it left and the area it came to. Main thread.

#include <memory>

#include "base/geometry.h"
#include "ui/view.h"

namespace ui {

class Layer;

View LayerView(std::shared_ptr<Layer> layer);

// Where a layer and its sublayers draw at media time `now`, in its
// superlayer's space (shadows included).
base::Rect presentedArea(const Layer& layer, double now);

}  // namespace ui
