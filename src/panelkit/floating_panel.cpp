/*
 * Builds the panel around its hosted content and keeps it fitted above the rectangle last given to
 * present. Placement goes through position, which measures the content, derives a frame from
 * anchor_ and its screen, and leaves a shown panel alone when that frame is unchanged. Content and
 * screen changes and the turn after present lead back to it, the deferred calls holding the panel
 * weakly.
 */
#include "panelkit/floating_panel.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/dispatch.h"
#include "base/main_thread.h"
#include "panelkit/glass.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "platform/window_server.h"

namespace strandle {

namespace {

// The first screen that meets `anchor`, else the main screen.
std::optional<platform::Screen> screenFor(const base::Rect& anchor) {
  if (!platform::Platform::isInstalled()) return std::nullopt;
  auto& screens = platform::Platform::current().screens();
  for (const auto& screen : screens.screens())
    if (screen.frame.intersects(anchor)) return screen;
  return screens.mainScreen();
}

bool isOnSomeScreen(const base::Rect& anchor) {
  if (!platform::Platform::isInstalled()) return true;
  for (const auto& screen : platform::Platform::current().screens().screens())
    if (screen.frame.intersects(anchor)) return true;
  return false;
}

}  // namespace

int floatingPanelLevel() {
  const int dock = platform::Platform::isInstalled()
                       ? platform::Platform::current().windowServer().windowLevelForKey(
                             platform::windowlevelkey::kDock)
                       : platform::WindowLevel::dock;
  return dock + 2;
}

RoundedMask roundedMask(double radius) {
  // The mask is drawn here, at once.
  expectMainThread("roundedMask");
  // Radius 12 gives a 25-point square: a 12-point cap on each side and one point between them to
  // stretch, so the corners keep their shape at any panel size.
  const double side = 2 * radius + 1;
  return {ui::roundedMaskBitmap(radius),
          {side, side},
          ui::CapInsets::all(radius),
          RoundedMask::ResizingMode::stretch};
}

FloatingPanel::FloatingPanel(std::string kind, ui::View rootView, bool large)
    : FloatingPanel(std::move(kind), std::make_shared<FirstClickHostingView>(std::move(rootView)),
                    large) {}

FloatingPanel::FloatingPanel(std::string kind, std::function<ui::View()> body, bool large)
    : FloatingPanel(std::move(kind), std::make_shared<FirstClickHostingView>(std::move(body)),
                    large) {}

FloatingPanel::FloatingPanel(std::string kind, std::shared_ptr<FirstClickHostingView> hosting,
                             bool large)
    : ui::Window(std::move(kind), ui::StyleMask::nonactivatingPanel, base::Rect{}),
      hosting_(std::move(hosting)) {
  expectMainThread("FloatingPanel.init");
  setLevel(floatingPanelLevel());
  setCollectionBehavior(kCollectionBehavior);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
  setHasShadow(true);
  setAnimationBehavior(kAnimationBehaviorNone);
  hosting_->sizingOptions = ui::SizingOptions::intrinsicContentSize;
  // The panel takes its content's size whenever that changes while shown
  // (a tile that grows a line), placed again above its tile.
  hosting_->onFittingSizeChange = [weak = weakFactory_.weak()](base::Size) {
    // position lays out the hosting view itself, so it waits for a later turn of the main queue
    // instead of running inside the view's report. A panel hidden by then is skipped, since
    // present fits it anew.
    base::DispatchQueue::main().async([weak] {
      if (FloatingPanel* panel = weak.get(); panel && panel->isVisible()) panel->position();
    });
  };
  hosting_->setAutoresizingMask(ui::Autoresizing::widthSizable | ui::Autoresizing::heightSizable);
  setContentView(panelBackground(hosting_, drawsGlass() && !large,
                                 large ? kLargeCornerRadius : kCornerRadius));
  if (platform::Platform::isInstalled())
    screensObserver_ = platform::Platform::current().screens().screenParametersChanged().observe(
        base::weakCallback(weakFactory_.weak(),
                           [](FloatingPanel& panel) { panel.screensChanged(); }));
}

void FloatingPanel::screensChanged() {
  expectMainThread("FloatingPanel.screensChanged");
  if (!isVisible()) return;
  // A panel whose tile went with its screen would float off every screen.
  if (!isOnSomeScreen(anchor_) && onScreenLost) return onScreenLost();
  position();
}

// weakFactory_ is the last member declared and so the first destroyed, before the screen
// subscription and the hosting view whose callbacks hold its weak pointers.
FloatingPanel::~FloatingPanel() {
  expectMainThread("FloatingPanel.deinit");
}

bool FloatingPanel::canBecomeKeyWindow() const {
  return false;
}

bool FloatingPanel::canBecomeMainWindow() const {
  return false;
}

void FloatingPanel::present(base::Rect anchor) {
  expectMainThread("FloatingPanel.present");
  anchor_ = anchor;
  position();
  orderFrontRegardless();
  // This reads anchor_ when it runs, so after two presents in one turn both late fits use the
  // second anchor.
  base::DispatchQueue::main().async([weak = weakFactory_.weak()] {
    if (FloatingPanel* panel = weak.get()) panel->position();
  });
}

base::Rect FloatingPanel::screenRect(base::Rect inContent) const {
  const base::Rect window = frame();
  // In a window whose top is at 350, a rectangle 10 below the content's top and 20 high gets y =
  // 350 - 30 = 320.
  return {window.minX() + inContent.minX(), window.maxY() - inContent.maxY(), inContent.width(),
          inContent.height()};
}

void FloatingPanel::position() {
  expectMainThread("FloatingPanel.position");
  hosting_->layoutSubtreeIfNeeded();
  const base::Size fit = hosting_->fittingSize();
  const double w = fit.width, h = fit.height;
  if (w <= 0 || h <= 0) return;
  double x = anchor_.midX() - w / 2;
  double y = anchor_.maxY() + kGap;
  if (const auto screen = screenFor(anchor_)) {
    // On a screen starting at 0, a 300-wide panel over a tile centred at 20 wants x = -130 and
    // gets 8. The right-hand limit is applied last, so a panel too wide for both gaps keeps the
    // right one.
    x = std::max(x, screen->frame.minX() + kGap);
    x = std::min(x, screen->frame.maxX() - kGap - w);
    // A panel taller than the room above its tile comes down over the bar
    // rather than reaching past the top of the screen (or under the menu bar).
    y = std::min(y, screen->visibleFrame.maxY() - h);
    // The bottom limit wins over the top one: a panel too tall for both stands on the screen's
    // lower edge and runs past the top.
    y = std::max(y, screen->frame.minY());
  }
  const base::Rect target{x, y, w, h};
  if (isVisible() && frame() == target) return;
  // A large panel has the material view here, so the cast gives null and its mask keeps the
  // corners. Glass 30 high gets radius 15, glass 100 high gets 22.
  if (auto* glass = dynamic_cast<ui::GlassEffectView*>(contentView().get()); glass && drawsGlass())
    glass->cornerRadius = std::min(h * 0.5, kGlassCornerLimit);
  setFrame(target, true);
  hosting_->setFrame(contentView() ? contentView()->bounds() : base::Rect{});
  invalidateShadow();
}

}  // namespace strandle
