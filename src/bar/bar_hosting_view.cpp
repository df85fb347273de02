/*
 * Records the picture of a drag that starts in the bar and, if no target takes it, animates it
 * back to its start. The view notes the picture's frame and the pointer when the drag begins, and
 * readies the panel at once; at the end the pointer's travel gives the release frame, and the
 * panel either flies the picture or goes away. Readying, flying and dismissing all raise one
 * flight counter, so the completion of an older flight finds a different number and leaves the
 * panel alone.
 */
#include "bar/bar_hosting_view.h"

#include <algorithm>
#include <cmath>

#include "bar/bar_panel.h"
#include "base/dispatch.h"
#include "base/main_thread.h"
#include "base/weak.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "platform/window_server.h"

namespace strandle {

namespace {

constexpr ui::TimingFunction kFlightCurve{0.2, 0.8, 0.3, 1.0};

}  // namespace

// --- FlyBackPanel ---

FlyBackPanel::FlyBackPanel()
    : ui::Window("flyBack", ui::StyleMask::nonactivatingPanel, base::Rect{}),
      picture_(ui::Layer::make()) {
  expectMainThread("FlyBackPanel.init");
  setLevel(dockLevel() + 2);
  // The same value as BarPanel::kCollectionBehavior, so the panel follows the Space rules of the
  // bars.
  setCollectionBehavior(337);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
  setHasShadow(false);
  // The panel spans a whole screen and would otherwise catch the clicks meant for the windows
  // below it.
  setIgnoresMouseEvents(true);
  setAnimationBehavior(2);
  setContentView(std::make_shared<ui::NativeView>());
  contentView()->layer()->addSublayer(picture_);
}

// Grows with the distance up to a cap: 300 pt takes 0.1 + 0.12 = 0.22 s, and from 540 pt on it
// stays at 0.3 s.
double FlyBackPanel::flightDuration(double distance) {
  return std::min(distance / 3000.0 + 0.12, 0.3);
}

// Raises the counter so that a flight still in the air cannot order the panel out during the new
// drag. The panel goes to the screen holding the picture's midpoint, else to the first screen;
// with no screens it keeps its frame.
void FlyBackPanel::ready(const base::Rect& pictureFrame) {
  ++flight_;
  std::optional<base::Rect> target;
  if (platform::Platform::isInstalled()) {
    const auto screens = platform::Platform::current().screens().screens();
    for (const auto& screen : screens)
      if (screen.frame.contains(pictureFrame.mid())) {
        target = screen.frame;
        break;
      }
    if (!target && !screens.empty()) target = screens.front().frame;
  }
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    // The last flight's animation and picture go before the panel is ordered front, or the old
    // picture could show again.
    picture_->removeAllAnimations();
    picture_->setContents({});
  }
  if (target) setFrame(*target, false);
  orderFrontRegardless();
}

void FlyBackPanel::fly(const base::Rect& from, const base::Rect& to, const ui::Bitmap& picture) {
  const int n = ++flight_;
  const double distance = std::hypot(to.midX() - from.midX(), to.midY() - from.midY());
  // Layer frames are relative to the panel: with the panel at (1440, 0), a picture at (1500, 20)
  // on screen lies at (60, 20) in it.
  const base::Point origin = frame().origin;
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    picture_->setContents(picture);
    picture_->setFrame(from.offsetBy(-origin.x, -origin.y));
  }
  const base::Point home{to.midX() - origin.x, to.midY() - origin.y};
  ui::Transaction tx;
  tx.setCompletionBlock([weak = std::weak_ptr<ui::Layer>(picture_), this, n] {
    // The panel owns the layer: a live layer means a live panel.
    if (weak.lock()) land(n);
  });
  tx.setDisableActions(true);
  // Read before the layer moves. The layer itself is then set to its home, so the picture stays
  // there when the animation is removed instead of jumping back.
  const base::Point start = picture_->position();
  picture_->setPosition(home);
  picture_->add(ui::BasicAnimation("position", start, home, flightDuration(distance), kFlightCurve),
                "position");
}

void FlyBackPanel::land(int flight) {
  if (flight_ != flight) return;
  // Moves past the landed flight, so a repeated completion with the same number does nothing.
  flight_ = flight + 1;
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    picture_->setContents({});
  }
  orderOut();
}

void FlyBackPanel::dismiss() {
  ++flight_;
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    picture_->setContents({});
  }
  orderOut();
}

// --- BarHostingView ---

BarHostingView::BarHostingView(BarView rootView)
    : ui::FirstClickHostingView(rootView.body()), rootView_(std::move(rootView)) {}

void BarHostingView::setRootView(BarView rootView) {
  rootView_ = std::move(rootView);
  // Each new value is a view of its own: its view state starts anew.
  ui::FirstClickHostingView::setRootView(rootView_.body().id(++generation_));
}

FlyBackPanel& BarHostingView::flyBackPanel() {
  if (!flyBack_) flyBack_ = std::make_unique<FlyBackPanel>();
  return *flyBack_;
}

void BarHostingView::draggingSessionWillBegin(ui::DraggingSession& session, base::Point point) {
  expectMainThread("BarHostingView.draggingSessionWillBegin");
  ui::FirstClickHostingView::draggingSessionWillBegin(session, point);
  dragBegan(session, point);
}

unsigned BarHostingView::sourceOperationMask(ui::DraggingContext context) const {
  expectMainThread("BarHostingView.sourceOperationMask");
  // The bar's drags cannot be dropped into other programs or the Finder.
  if (context == ui::DraggingContext::outsideApplication) return ui::DragOperation::none;
  return ui::FirstClickHostingView::sourceOperationMask(context);
}

void BarHostingView::draggingSessionEnded(ui::DraggingSession& session, base::Point point,
                                          unsigned operation) {
  expectMainThread("BarHostingView.draggingSessionEnded");
  ui::FirstClickHostingView::draggingSessionEnded(session, point, operation);
  dragEnded(operation, point);
}

void BarHostingView::dragBegan(ui::DraggingSession& session, base::Point point) {
  dragStart_.reset();
  // Only the first item is looked at. Without a picture nothing is recorded, and the system's own
  // slide-back stays on.
  session.enumerateDraggingItems([&](const ui::DraggingItem& item, bool& stop) {
    stop = true;
    if (item.imageComponents.empty()) return;
    const ui::DraggingImageComponent& component = item.imageComponents.front();
    if (!component.contents) return;
    // The component's frame is relative to its item: an item at (100, 10) with a component at (4,
    // 4) gives (104, 14) on screen.
    dragStart_ =
        DragStart{component.frame.offsetBy(item.draggingFrame.minX(), item.draggingFrame.minY()),
                  point, component.contents};
  });
  if (!dragStart_) return;
  session.animatesToStartingPositionsOnCancelOrFail = false;
  flyBackPanel().ready(dragStart_->frame);
}

void BarHostingView::dragEnded(unsigned operation, base::Point point) {
  // Called even when no picture was recorded, before the early return below.
  if (onDragEnd) onDragEnd();
  const std::optional<DragStart> start = std::exchange(dragStart_, std::nullopt);
  if (!start) return;
  if (operation == ui::DragOperation::none) {
    // The picture moved as far as the pointer did: a frame at (200, 10) with the pointer going
    // from (210, 20) to (500, 400) ends at (490, 390).
    const base::Rect release =
        start->frame.offsetBy(point.x - start->point.x, point.y - start->point.y);
    flyBackPanel().fly(release, start->frame, start->picture);
    return;
  }
  flyBackPanel().dismiss();
}

}  // namespace strandle
