// A covered bar comes back when the pointer is pushed against the bottom edge
// of its screen, stays while the pointer is over it, and slides away a
// quarter of a second after the pointer left its strip.

#include <fmt/format.h>

#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "base/main_thread.h"
#include "platform/platform.h"
#include "system/switch_clock.h"

namespace strandle {

namespace {

// CGRectContainsPoint: the left and bottom edges belong to the rectangle.
bool inside(const base::Rect& r, base::Point p) {
  return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

base::Point pointer() {
  return platform::Platform::current().events().mouseLocation();
}

}  // namespace

void BarController::revealAtEdge() {
  expectMainThread("BarController.revealAtEdge");
  const base::Point p = pointer();
  for (const Bar& bar : bars) {
    if (cover(bar) == Cover::none) continue;
    const PanelID id = bar.panel.get();
    const bool atEdge = atBottomEdge(bar.screen, p, 1);
    if (atEdge && !revealed.count(id)) {
      SpaceSwitchLog::note(
          "bar", fmt::format("display {} pointer at the bottom edge; reveal", bar.display),
          SwitchClock::Kind::open);
      if (pendingHide) pendingHide->cancel();
      pendingHide.reset();
      revealed.insert(id);
      updateVisibility();
      continue;
    }
    if (revealed.count(id) && !inside(barFrame(bar.screen), p) && !pendingHide)
      pendingHide = base::runOnMain(hideAfterLeaving(shared_from_this(), id));
  }
}

base::Task<void> BarController::hideAfterLeaving(std::shared_ptr<BarController> self, PanelID id) {
  co_await base::sleep(base::Seconds(kRevealHideDelay));
  // Whoever cancelled the hide has already cleared `pendingHide`.
  if (base::isCancelled()) co_return;
  self->pendingHide.reset();
  const Bar* b = self->bar(id);
  if (!b) co_return;
  if (inside(self->barFrame(b->screen), pointer())) co_return;
  SpaceSwitchLog::note("bar",
                       fmt::format("display {} pointer left the revealed bar; hide", b->display),
                       SwitchClock::Kind::open);
  self->revealed.erase(id);
  self->updateVisibility();
}

}  // namespace strandle
