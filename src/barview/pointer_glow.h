#pragma once
// The soft white glow under the pointer, drawn behind a bar's content (the
// whole bar, or its island). It follows the pointer while the pointer is
// near the bar, shrinks while the pointer moves fast and grows back when it
// rests, and fades out where it last stood when the pointer leaves. It
// observes the bar pointer itself, so a pointer move redraws the bar without
// the bar reading the pointer. It takes no clicks or hovers.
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

 private:
  ui::View glow() const;
};

}  // namespace strandle
