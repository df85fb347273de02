#pragma once
// A drag gesture on a declarative view: the hosting view hands it the press
// and every pointer move while the left button stays down, and the release.
// `minimumDistance` is how far the pointer must go before the gesture starts;
// at 0 the press itself already counts as a change, so a click on a track
// moves a slider there. Locations are in the view's own space (origin top
// left). A disabled view takes no drag. Main thread.
//
//   ui::gesture(track, {.minimumDistance = 0,
//                       .onChanged = [](const DragGesture::Value& v) { seek(v.location.x); },
//                       .onEnded = [](const DragGesture::Value&) { commit(); }});

#include <functional>

#include "base/geometry.h"
#include "ui/view.h"

namespace ui {

struct DragGesture {
  struct Value {
    base::Point startLocation;
    base::Point location;
    base::Size size;  // of the view the gesture is on
  };
  double minimumDistance = 10;
  std::function<void(const Value&)> onChanged;
  // Called once at the release of a gesture that started.
  std::function<void(const Value&)> onEnded;
};

// `content` taking drags over its whole frame.
View gesture(View content, DragGesture gesture);

}  // namespace ui
