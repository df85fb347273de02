/*
 * Carries the bubble from a call to the screen: present() measures the content, aims the springs
 * and starts the display link, whose steps come back through applyFrame() to move the window. A
 * hidden bubble is first placed small at its tile and gets its targets only after a second
 * measurement on a later turn of the main queue. snapshotGhost() has to run before the title
 * changes, because present() recognises a switch by the ghost and the zeroed content opacity it
 * leaves. fold() only aims the springs back at the tile, while orderOut() drops the ghosts and
 * flags at once.
 */
#include "previews/preview_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "panelkit/floating_panel.h"
#include "panelkit/glass.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "previews/preview_view.h"
#include "ui/effect_views.h"
#include "ui/renderer.h"

namespace strandle {

namespace {

constexpr double kMaterialCornerRadius = 12;
constexpr double kCornerLimit = 22;
constexpr double kGhostFade = 0.16;
// Longer than the fade, so a ghost is removed only after it has become invisible.
constexpr double kGhostLifetime = 0.2;

// The first screen that meets `r`, else the main screen.
std::optional<platform::Screen> screenFor(const base::Rect& r) {
  // With no screen to go by, targetFrame() skips its clamping and backingScale() falls back to 2.
  if (!platform::Platform::isInstalled()) return std::nullopt;
  auto& screens = platform::Platform::current().screens();
  for (const auto& screen : screens.screens())
    if (screen.frame.intersects(r)) return screen;
  return screens.mainScreen();
}

}  // namespace

// The content is built once around raw pointers, so the model and the controller must outlive the
// view.
PreviewPanel::PreviewPanel(PreviewModel& model, PreviewController& controller)
    : ui::Window("preview", ui::StyleMask::nonactivatingPanel, base::Rect{}),
      hosting_(
          std::make_shared<ui::FirstClickHostingView>(PreviewView{&model, &controller}.body())),
      container_(std::make_shared<ui::NativeView>()) {
  expectMainThread("PreviewPanel.init");
  setLevel(floatingPanelLevel());
  setCollectionBehavior(FloatingPanel::kCollectionBehavior);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
  setHasShadow(true);
  setAnimationBehavior(FloatingPanel::kAnimationBehaviorNone);
  hosting_->sizingOptions = ui::SizingOptions::intrinsicContentSize;
  // Clips the live content and the ghosts, which keep their full size while the bubble around them
  // is still growing.
  container_->layer()->setMasksToBounds(true);
  container_->layer()->setCornerCurve(ui::CornerCurve::continuous);
  container_->addSubview(hosting_);
  setContentView(panelBackground(container_, drawsGlass(), kMaterialCornerRadius));
}

PreviewPanel::~PreviewPanel() {
  expectMainThread("PreviewPanel.deinit");
}

bool PreviewPanel::canBecomeKeyWindow() const {
  expectMainThread("PreviewPanel.canBecomeKeyWindow");
  return false;
}

bool PreviewPanel::canBecomeMainWindow() const {
  expectMainThread("PreviewPanel.canBecomeMainWindow");
  return false;
}

void PreviewPanel::measure() {
  hosting_->layoutSubtreeIfNeeded();
  const base::Size fitting = hosting_->fittingSize();
  // An empty measurement is dropped and the last usable contentSize stays in force.
  if (fitting.width <= 0 || fitting.height <= 0) return;
  contentSize = fitting;
  if (hosting_->frame().size != fitting) hosting_->setFrame({hosting_->frame().origin, fitting});
}

void PreviewPanel::present(base::Rect newAnchor) {
  expectMainThread("PreviewPanel.present");
  const base::Rect old = anchor;
  anchor = newAnchor;
  measure();
  if (contentSize.width <= 0 || contentSize.height <= 0) return;
  if (!isVisible()) {
    isWaitingForSize = true;
    placeAtStart();
  } else if (!isWaitingForSize) {
    // A fold in progress is turned round: the springs keep their present values and velocities and
    // only get new targets, so nothing jumps.
    if (isFolding) {
      isFolding = false;
      motion = kShowMotion;
    } else {
      motion = kShowMotion;
      // A ghost was just taken: the new content slides in from the side the
      // tile moved to.
      if (!ghosts_.empty() && contentOpacity.value == 0) {
        // For a tile centre moving from 100 to 160, delta is 60, so the new content starts 22
        // points to the right and slides to 0. A shift of a point or less gives no slide, just the
        // cross-fade.
        const double delta = anchor.midX() - old.midX();
        slideFrom = delta > 1 ? kSlide : delta < -1 ? -kSlide : 0;
        slide = {slideFrom, 0, 0};
      }
    }
  }
  if (!isWaitingForSize) setTargets();
  // Measures again once the current turn is over, to catch content that settles its size later;
  // the weak pointer covers a panel destroyed meanwhile.
  base::DispatchQueue::main().async([weak = weakFactory_.weak()] {
    if (PreviewPanel* panel = weak.get()) panel->remeasure();
  });
}

void PreviewPanel::setTargets() {
  const base::Rect t = targetFrame();
  centerX.target = t.midX();
  bottom.target = t.minY();
  width.target = t.width();
  height.target = t.height();
  opacity.target = 1;
  contentOpacity.target = 1;
  startLink();
}

void PreviewPanel::remeasure() {
  expectMainThread("PreviewPanel.remeasure");
  // A fold begun since present() keeps its own targets; new ones here would pull the bubble open
  // again.
  if (!isVisible() || isFolding) return;
  measure();
  // The first placement used a provisional size, so the springs start over from the new one before
  // they are given targets.
  if (isWaitingForSize) {
    isWaitingForSize = false;
    placeAtStart();
  }
  setTargets();
}

void PreviewPanel::placeAtStart() {
  const base::Rect t = targetFrame();
  isFolding = false;
  motion = kShowMotion;
  slide = {};
  // Each spring starts with its target equal to its value, so it stays still until setTargets()
  // aims it elsewhere.
  centerX = {anchor.midX(), 0, anchor.midX()};
  const double startBottom = t.minY() - 6;
  bottom = {startBottom, 0, startBottom};
  // At least 44 points or the tile's width, but no wider than the content: a 60-point tile under a
  // 120-point title starts at 60, and a 50-point title starts at 50.
  const double startWidth = std::min(t.width(), std::max(44.0, anchor.width()));
  width = {startWidth, 0, startWidth};
  const double startHeight = std::min(t.height(), 36.0);
  height = {startHeight, 0, startHeight};
  opacity = {};
  contentOpacity = {};
  applyFrame();
  orderFrontRegardless();
}

base::Rect PreviewPanel::targetFrame() const {
  // Centres the content on the tile, then keeps it inside the screen's inset. On a screen from 0
  // to 1440, a 120-point bubble over a tile centred at 1420 would start at 1360 and is moved back
  // to 1432 - 120 = 1312.
  double x = anchor.midX() - contentSize.width / 2;
  if (const auto screen = screenFor(anchor)) {
    const double minX = screen->frame.minX() + kScreenInset;
    const double maxX = screen->frame.maxX() - kScreenInset;
    if (x <= minX) x = minX;
    if (x > maxX - contentSize.width) x = maxX - contentSize.width;
  }
  // The y axis points up, so the tile's maxY is its top edge.
  return {x, anchor.maxY() + kGap, contentSize.width, contentSize.height};
}

void PreviewPanel::fold() {
  expectMainThread("PreviewPanel.fold");
  if (!isVisible() || isFolding) return;
  isFolding = true;
  motion = kFoldMotion;
  setIgnoresMouseEvents(true);
  centerX.target = anchor.midX();
  bottom.target = anchor.maxY() + 2;
  // Taking the smaller value keeps a bubble that is folded while still growing from widening
  // first.
  width.target = std::min(width.value, anchor.width());
  height.target = std::min(height.value, 36.0);
  opacity.target = 0;
  contentOpacity.target = 0;
  startLink();
}

double PreviewPanel::backingScale() const {
  if (const auto screen = screenFor(frame().isEmpty() ? anchor : frame()))
    return screen->backingScaleFactor;
  return 2;
}

void PreviewPanel::applyFrame() {
  const double s = backingScale();
  // Rounds to whole device pixels: at scale 2, 100.3 becomes 201 / 2 = 100.5. Both edges are
  // rounded, and the size is taken from them, so neither edge falls between pixels.
  const auto pixel = [s](double v) { return std::round(v * s) / s; };
  const double w = std::max(12.0, width.value), h = std::max(12.0, height.value);
  const double minX = pixel(centerX.value - w / 2), minY = pixel(bottom.value);
  const double maxX = pixel(centerX.value + w / 2), maxY = pixel(bottom.value + h);
  const base::Rect f{minX, minY, maxX - minX, maxY - minY};
  // Compared after rounding, so spring movement too small to shift a pixel causes no resize, new
  // shadow or onFrameChange call.
  if (f != frame()) {
    // Half the height makes the ends round up to the limit: 28 points high gives 14, 60 gives 22.
    const double r = std::min(f.height() * 0.5, kCornerLimit);
    if (auto* glass = dynamic_cast<ui::GlassEffectView*>(contentView().get()))
      glass->cornerRadius = r;
    setFrame(f, true);
    container_->setFrame(contentView() ? contentView()->bounds() : base::Rect{});
    container_->layer()->setCornerRadius(r);
    invalidateShadow();
    if (onFrameChange) onFrameChange(frame());
  }
  setAlphaValue(std::clamp(opacity.value, 0.0, 1.0));
  hosting_->setAlphaValue(std::clamp(contentOpacity.value, 0.0, 1.0));
  // The content is centred on the springs at its full size, not scaled to the window. Subtracting
  // minX and minY turns screen coordinates into the container's own.
  const base::Point origin{pixel(centerX.value - contentSize.width / 2 + slide.value) - minX,
                           pixel(bottom.value + h / 2 - contentSize.height / 2) - minY};
  if (hosting_->frame().origin != origin) hosting_->setFrameOrigin(origin);
  if (ghosts_.empty()) return;
  ui::Transaction tx;
  // Without this the layers would animate each move implicitly and trail behind the springs.
  tx.setDisableActions(true);
  for (const auto& ghost : ghosts_) {
    const base::Size size = ghost->bounds().size;
    // Subtracting slideFrom lets a ghost start centred and leave on the opposite side: with
    // slideFrom 22, the content goes from 22 to 0 while the ghost goes from 0 to -22.
    ghost->setFrame({pixel(centerX.value - size.width / 2 + slide.value - slideFrom) - minX,
                     pixel(bottom.value + h / 2 - size.height / 2) - minY, size.width,
                     size.height});
  }
}

void PreviewPanel::snapshotGhost() {
  expectMainThread("PreviewPanel.snapshotGhost");
  if (!isVisible() || hosting_->bounds().width() <= 0) return;
  const double scale = backingScale();
  ui::Bitmap picture = ui::renderView(*hosting_, scale);
  if (!picture) return;
  auto ghost = ui::Layer::make();
  ghost->name = "ghost";
  ghost->setContents(std::move(picture));
  ghost->setFrame(hosting_->frame());
  // Starts at the content's current opacity, so a switch in the middle of a fade does not flash to
  // full strength.
  ghost->setOpacity(contentOpacity.value);
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    container_->layer()->addSublayer(ghost);
  }
  ghosts_.push_back(ghost);
  // The oldest ghosts go first when tiles change faster than the fades end.
  while (static_cast<int>(ghosts_.size()) > kMaxGhosts) {
    ghosts_.front()->removeFromSuperlayer();
    ghosts_.erase(ghosts_.begin());
  }
  const double from = ghost->opacity();
  ghost->setOpacity(0);
  ghost->add(ui::BasicAnimation("opacity", from, 0.0, kGhostFade, ui::TimingFunction::easeOut()),
             "fade");
  base::DispatchQueue::main().asyncAfter(
      base::Seconds(kGhostLifetime),
      [weakPanel = weakFactory_.weak(), weakGhost = std::weak_ptr<ui::Layer>(ghost)] {
        // The ghost may already be gone through the limit above or orderOut(), and the panel may
        // be gone too, so both are held weakly.
        const auto gone = weakGhost.lock();
        if (!gone) return;
        gone->removeFromSuperlayer();
        if (PreviewPanel* panel = weakPanel.get()) std::erase(panel->ghosts_, gone);
      });
  // The live content vanishes behind the ghost now, not at the next frame.
  contentOpacity = {};
  hosting_->setAlphaValue(0);
}

void PreviewPanel::orderOut() {
  expectMainThread("PreviewPanel.orderOut");
  // Stops the steps first; step() itself calls this method when a fold has faded out.
  if (link_) link_->setPaused(true);
  isFolding = false;
  isWaitingForSize = false;
  for (const auto& ghost : ghosts_) ghost->removeFromSuperlayer();
  ghosts_.clear();
  ui::Window::orderOut();
  if (onFrameChange) onFrameChange(std::nullopt);
}

}  // namespace strandle
