#pragma once
// The glow under the pointer, drawn behind a bar's content from the bar
// pointer and the bar's screen frame. The glow itself comes with the
// pointer tracking; for now the view is a clear fill.

#include "barview/bar_pointer.h"
#include "base/geometry.h"
#include "ui/view.h"

namespace strandle {

struct PointerGlow {
  BarPointer* pointer = nullptr;
  base::Rect barFrame;

  ui::View body() const { return ui::ColorView(ui::Color::clear()); }
};

}  // namespace strandle
