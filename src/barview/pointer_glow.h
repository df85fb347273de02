#pragma once
// The soft white glow under the pointer, drawn behind a bar's content (the
// whole bar, or its island). It follows the pointer while the pointer is
// near the bar, shrinks while the pointer moves fast and grows back when it
// rests, and fades out where it last stood when the pointer leaves. It is a
// layer that follows the bar pointer itself: a pointer move only moves it
// (no pass over the bar), and the bar window redraws the band it left and
// the band it came to. It takes no clicks or hovers.
//
// `barFrame` is the bar panel's frame in screen coordinates; the glow turns
// the pointer's screen position into its own space with it.

#include "barview/bar_pointer.h"
#include "base/geometry.h"
#include "ui/view.h"

namespace strandle {

struct PointerGlow {
  BarPointer* pointer = nullptr;
  base::Rect barFrame;

  // The spot's size and the radius at which it has faded out.
  static constexpr double kDiameter = 180;
  static constexpr double kRadius = 90;

  ui::View body() const;
};

}  // namespace strandle
