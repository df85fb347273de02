// Timelines on the animation schedule: a display link per view, held in the
// view's state slot, so it stops when the view goes.

#include <memory>

#include "base/main_thread.h"
#include "ui/display_link.h"
#include "ui/kit_internal.h"
#include "ui/view.h"

namespace ui {

View AnimationTimeline(std::function<View()> body) {
  struct Kept {
    std::unique_ptr<DisplayLink> link;
  };
  return detail::makeStateful([body = std::move(body)](Graph& graph, const std::string& id) {
    std::function<void()> invalidate;
    const auto kept = std::static_pointer_cast<Kept>(detail::stateSlot(
        graph, id, [] { return std::static_pointer_cast<void>(std::make_shared<Kept>()); },
        invalidate));
    if (!kept->link)
      kept->link = std::make_unique<DisplayLink>(
          graph.framesPerSecond ? graph.framesPerSecond() : 60, [invalidate](const DisplayLink&) {
            strandle::expectMainThread("AnimationTimeline.frame");
            invalidate();
          });
    return body();
  });
}

}  // namespace ui
