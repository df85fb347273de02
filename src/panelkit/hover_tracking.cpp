#include "panelkit/hover_tracking.h"

#include <algorithm>

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "base/main_thread_release.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "ui/window.h"

namespace strandle {

namespace {

// One view's decision of a pointer move; the view is held until its
// callback has run.
struct Decision {
  std::shared_ptr<HoverTracker::TrackingView> view;
  bool inside = false;
};

// What all tracking views share: the views in a window (held weakly), the
// two monitors (installed once, never removed), whether the last decision
// found a view inside, and whether a decision is queued. One per process.
struct TrackingRegistry {
  std::vector<std::weak_ptr<HoverTracker::TrackingView>> views;
  std::vector<std::unique_ptr<platform::EventMonitor>> monitors;
  bool anyInside = false;
  bool recomputeScheduled = false;
  std::uint64_t passes = 0;
  // The decisions' storage, kept between moves so that a move allocates
  // nothing (a decision made inside another's callbacks takes its own).
  std::vector<Decision> decisions;
};

TrackingRegistry& registry() {
  return base::Scheduler::current().processShared<TrackingRegistry>();
}

void forget(const HoverTracker::TrackingView* view) {
  std::erase_if(registry().views, [&](const auto& weak) {
    const auto strong = weak.lock();
    return !strong || strong.get() == view;
  });
}

// The Mac's unflipped point-in-rectangle test: left and top edges in.
bool mouseInRect(base::Point p, const base::Rect& r) {
  return p.x >= r.minX() && p.x < r.maxX() && p.y > r.minY() && p.y <= r.maxY();
}

}  // namespace

HoverTracker::TrackingView::TrackingView() {
  expectMainThread("HoverTracker.TrackingView.init");
}

HoverTracker::TrackingView::~TrackingView() = default;

void HoverTracker::TrackingView::addTrackingAreaIfNeeded() {
  if (!trackingAreas().empty() || !window()) return;
  const base::Point p = convertFromWindow(window()->mouseLocationOutsideOfEventStream());
  const bool inside = bounds().contains(p);
  if (inside) scheduleRecompute();
  unsigned options = ui::TrackingOptions::mouseEnteredAndExited |
                     ui::TrackingOptions::activeAlways | ui::TrackingOptions::inVisibleRect;
  if (inside) options |= ui::TrackingOptions::assumeInside;
  addTrackingArea({}, options);
}

void HoverTracker::TrackingView::viewDidMoveToWindow() {
  expectMainThread("HoverTracker.viewDidMoveToWindow");
  placedIn_ = nullptr;
  addTrackingAreaIfNeeded();
  if (!window()) return;
  auto& views = registry().views;
  const bool known = std::any_of(views.begin(), views.end(),
                                 [&](const auto& weak) { return weak.lock().get() == this; });
  if (!known) views.push_back(std::static_pointer_cast<TrackingView>(shared_from_this()));
  installMonitors();
}

void HoverTracker::TrackingView::updateTrackingAreas() {
  expectMainThread("HoverTracker.updateTrackingAreas");
  addTrackingAreaIfNeeded();
  scheduleRecompute();
}

void HoverTracker::TrackingView::viewWillMoveToWindow(ui::Window* newWindow) {
  expectMainThread("HoverTracker.viewWillMoveToWindow");
  placedIn_ = nullptr;
  if (newWindow) return;
  if (isInside) {
    isInside = false;
    if (action) action(false);
  }
  removeAllTrackingAreas();
  forget(this);
}

void HoverTracker::TrackingView::mouseEntered(const ui::MouseEvent&, const ui::TrackingArea&) {
  expectMainThread("HoverTracker.mouseEntered");
  recompute();
}

void HoverTracker::TrackingView::mouseExited(const ui::MouseEvent&, const ui::TrackingArea&) {
  expectMainThread("HoverTracker.mouseExited");
  recompute();
}

ui::NativeView* HoverTracker::TrackingView::hitTest(base::Point) {
  expectMainThread("HoverTracker.hitTest");
  return nullptr;
}

void HoverTracker::TrackingView::installMonitors() {
  expectMainThread("HoverTracker.installMonitors");
  auto& reg = registry();
  if (!reg.monitors.empty() || !platform::Platform::isInstalled()) return;
  auto& events = platform::Platform::current().events();
  const auto mask = platform::eventMask(platform::EventType::mouseMoved);
  if (auto global = events.addGlobalMonitor(mask, [](const platform::Event&) { recompute(); }))
    reg.monitors.push_back(std::move(global));
  if (auto local = events.addLocalMonitor(mask, [](const platform::Event& e) {
        recompute();
        return std::optional<platform::Event>(e);
      }))
    reg.monitors.push_back(std::move(local));
}

void HoverTracker::TrackingView::scheduleRecompute() {
  expectMainThread("HoverTracker.scheduleRecompute");
  auto& reg = registry();
  if (reg.recomputeScheduled) return;
  reg.recomputeScheduled = true;
  base::DispatchQueue::main().async([] {
    registry().recomputeScheduled = false;
    recompute();
  });
}

const HoverTracker::TrackingView::Placement& HoverTracker::TrackingView::placement() {
  const ui::Window* w = window();
  if (w && w == placedIn_ && w->viewGeometryGeneration() == placedAt_) return placement_;
  placedIn_ = w;
  placedAt_ = w ? w->viewGeometryGeneration() : 0;
  placement_.isHidden = isHiddenOrHasHiddenAncestor();
  placement_.rectInWindow = convertToWindow(visibleRect().intersection(bounds()));
  return placement_;
}

void HoverTracker::TrackingView::recompute() {
  expectMainThread("HoverTracker.recompute");
  if (!platform::Platform::isInstalled()) return;
  auto& reg = registry();
  const base::Point p = platform::Platform::current().events().mouseLocation();

  // Quick exit: nothing was inside and the pointer is over none of the
  // application's visible windows (grown by a point on every side).
  if (!reg.anyInside) {
    const auto& windows = ui::applicationWindows();
    const bool nearAny = std::any_of(windows.begin(), windows.end(), [&](const ui::Window* w) {
      return w->isVisible() && w->frame().insetBy(-1, -1).contains(p);
    });
    if (!nearAny) return;
  }
  ++reg.passes;

  // Every decision is taken before any callback runs.
  std::vector<Decision> snapshot = std::move(reg.decisions);
  snapshot.clear();
  snapshot.reserve(reg.views.size());
  for (const auto& weak : reg.views) {
    auto v = weak.lock();
    if (!v) continue;
    bool inside = false;
    const ui::Window* w = v->window();
    if (w && w->isVisible()) {
      const Placement& placed = v->placement();
      inside = !placed.isHidden && mouseInRect(p, w->convertRectToScreen(placed.rectInWindow));
    }
    snapshot.push_back({std::move(v), inside});
  }
  for (auto& [v, inside] : snapshot)
    if (!inside && v->isInside) {
      v->isInside = false;
      if (const auto act = v->action) act(false);
    }
  for (auto& [v, inside] : snapshot)
    if (inside && !v->isInside) {
      v->isInside = true;
      if (const auto act = v->action) act(true);
    }
  reg.anyInside = std::any_of(snapshot.begin(), snapshot.end(),
                              [](const Decision& decision) { return decision.inside; });
  // The views go back to their owners; the storage stays for the next move.
  snapshot.clear();
  reg.decisions = std::move(snapshot);
}

std::uint64_t HoverTracker::TrackingView::passes() {
  return registry().passes;
}

std::shared_ptr<HoverTracker::TrackingView> HoverTracker::makeNSView() {
  expectMainThread("HoverTracker.makeNSView");
  // A tracking view is the main thread's: when its last reference goes away
  // elsewhere, it is destroyed there.
  return std::shared_ptr<TrackingView>(new TrackingView, base::MainThreadDeleter{});
}

void HoverTracker::updateNSView(TrackingView& view) const {
  expectMainThread("HoverTracker.updateNSView");
  view.action = action;
}

ui::View HoverTracker::body() const {
  return ui::Representable([] { return makeNSView(); },
                           [tracker = *this](ui::NativeView& view) {
                             tracker.updateNSView(static_cast<TrackingView&>(view));
                           });
}

ui::View onHoverTracked(ui::View view, std::function<void(bool)> action) {
  return view.overlay(HoverTracker{std::move(action)}.body(), ui::Alignment::center());
}

}  // namespace strandle
