#include "tools/widget_controller.h"

#include <algorithm>
#include <utility>

#include "base/dispatch.h"
#include "base/main_thread.h"

namespace strandle {

namespace {

// The click that closed a panel from outside must not open it again.
constexpr base::Seconds kReopenGuard{0.3};

}  // namespace

WidgetController::WidgetController(WidgetSource source) : source_(std::move(source)) {}

void WidgetController::toggle(base::Rect at) {
  expectMainThread("WidgetController.toggle");
  if (model.isOpen.get()) return close();
  if (base::isLessThanAgo(closedByClick, kReopenGuard)) return;
  anchor = at;
  model.isOpen.set(true);
  // The first pass at once, then one a second while open.
  refreshOnce();
  refresh_ = base::RunLoop::main().scheduledTimer(kRefreshInterval, true, [self = weak_.weak()] {
    if (WidgetController* c = self.get()) c->refreshOnce();
  });
}

void WidgetController::close() {
  expectMainThread("WidgetController.close");
  if (refresh_) {
    refresh_->invalidate();
    refresh_.reset();
  }
  model.isOpen.set(false);
}

void WidgetController::refreshOnce() {
  ++passes_;
  const base::Date now = base::Date::now();
  if (!listDate_ || now.sinceReferenceDate - listDate_->sinceReferenceDate > kListReuse.count()) {
    windows_ = source_.list ? source_.list() : std::vector<WidgetEntry>{};
    listDate_ = base::Date::now();
    // Removals that took effect are forgotten; one that said it worked but
    // whose window is still there after a while did not: it shows again.
    for (auto it = removing_.begin(); it != removing_.end();) {
      const bool listed = std::any_of(windows_.begin(), windows_.end(), [&](const WidgetEntry& e) {
        return e.windowID == it->first;
      });
      const bool overdue = it->second && !base::isLessThanAgo(it->second, kRemovalWait);
      it = !listed || overdue ? removing_.erase(it) : std::next(it);
    }
  }
  std::vector<DesktopWidget> fresh;
  for (const WidgetEntry& entry : windows_) {
    if (removing_.count(entry.windowID)) continue;
    DesktopWidget w{entry.windowID, entry.frame, entry.name, entry.appID, std::nullopt};
    w.image = source_.capture ? source_.capture(entry) : std::nullopt;
    if (!w.image) {
      for (const DesktopWidget& old : model.widgets)
        if (old.id == w.id) w.image = old.image;
    }
    fresh.push_back(std::move(w));
  }
  if (!model.isOpen.get()) return;
  model.widgets = std::move(fresh);
  model.hasLooked = true;
}

void WidgetController::remove(const DesktopWidget& chosen) {
  expectMainThread("WidgetController.remove");
  // A copy: `chosen` may be an element of the list changed below.
  const DesktopWidget widget = chosen;
  removing_[widget.id] = std::nullopt;
  std::erase_if(model.widgets, [id = widget.id](const DesktopWidget& w) { return w.id == id; });
  auto removeOne = source_.remove;
  base::DispatchQueue::global(base::QoS::userInitiated)
      .async([removeOne, widget, self = weak_.weak()] {
        const bool accepted = removeOne && removeOne(widget);
        base::DispatchQueue::main().async([self, id = widget.id, accepted] {
          if (WidgetController* c = self.get()) c->removalEnded(id, accepted);
        });
      });
}

void WidgetController::removalEnded(std::uint32_t id, bool accepted) {
  if (!accepted) {
    removing_.erase(id);
  } else if (auto it = removing_.find(id); it != removing_.end()) {
    it->second = base::Date::now();
  }
  listDate_.reset();
  refreshOnce();
}

}  // namespace strandle
