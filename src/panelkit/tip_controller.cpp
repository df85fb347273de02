#include "panelkit/tip_controller.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "base/main_thread.h"
#include "base/main_thread_release.h"
#include "panelkit/tip_panel.h"
#include "panelkit/tip_view.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/screens.h"

namespace strandle {

namespace {

constexpr const char* kShowsTipsKey = "showsTips";
constexpr const char* kTipsShownKey = "tipsShown";
// Margin of a tip from the screen's sides, and from its bottom edge.
constexpr double kScreenInset = 8;
constexpr double kBottomInset = 4;

// "tipsShown" as the system's integer reader reads it: numeric text is its
// number, what lies past the integers the largest or the smallest. A
// negative count is taken as it is and counts up from there.
std::int64_t storedCount() {
  return platform::UserDefaults::standard().integerForKey(kTipsShownKey);
}

bool mouseButtonPressed() {
  return platform::Platform::isInstalled() &&
         platform::Platform::current().events().pressedMouseButtons() != 0;
}

// The first screen that meets `anchor`, else the main screen, else zero.
base::Rect screenFrameFor(const base::Rect& anchor) {
  if (!platform::Platform::isInstalled()) return {};
  auto& screens = platform::Platform::current().screens();
  for (const auto& screen : screens.screens())
    if (screen.frame.intersects(anchor)) return screen.frame;
  if (const auto main = screens.mainScreen()) return main->frame;
  return {};
}

}  // namespace

// `held`, kept in the task's frame, holds a shared controller until the end.
base::Task<void> TipController::showAfterDelay([[maybe_unused]] std::shared_ptr<TipController> held,
                                               TipController* controller, BarTip tip) {
  co_await base::sleep(base::Seconds(kDelay));
  // A cancelled wait ends early; a held button (a drag along the bar) leaves
  // the tip armed but unshown.
  if (base::isCancelled() || mouseButtonPressed()) co_return;
  controller->show(tip);
}

TipController::TipController()
    : isOn(platform::UserDefaults::standard().boolean(kShowsTipsKey).value_or(true),
           [](const bool& on) { platform::UserDefaults::standard().set(kShowsTipsKey, on); }),
      shownCount(storedCount(), [](const std::int64_t& count) {
        platform::UserDefaults::standard().set(kTipsShownKey, count);
      }) {
  expectMainThread("TipController.init");
}

TipController::~TipController() {
  expectMainThread("TipController.deinit");
  // A controller that is not shared is not held by its delay task, which may
  // outlive it; cancelled, it touches nothing.
  if (pending) pending->cancel();
}

std::shared_ptr<TipController> TipController::make() {
  return base::makeMainThreadShared<TipController>();
}

TipPanel& TipController::panel() {
  if (!panel_) panel_ = std::make_unique<TipPanel>();
  return *panel_;
}

void TipController::pointerEntered(std::optional<BarTip> tip, base::Rect frame) {
  expectMainThread("TipController.pointerEntered");
  if (!tip || !isOn.get()) return dismiss();
  anchor = frame;
  if (tip == shown) return placeShownTip();
  if (tip == waiting) return;
  dismiss();
  waiting = tip;
  pending = base::runOnMain(showAfterDelay(weak_from_this().lock(), this, *tip));
}

void TipController::show(BarTip tip) {
  expectMainThread("TipController.show");
  pending.reset();
  waiting.reset();
  shown = tip;
  // Saturating: a count stored at the largest integer stays there.
  const std::int64_t count = shownCount.get();
  shownCount.set(count < std::numeric_limits<std::int64_t>::max() ? count + 1 : count);
  if (shownCount.get() >= kLimit) isOn.set(false);
  TipPanel& p = panel();
  p.tip = tip;
  p.hosting().setRootView(TipView{tip}.body());
  p.hosting().layoutSubtreeIfNeeded();
  p.contentSize = p.hosting().fittingSize();
  p.place(panelFrame(tip, p.contentSize));
  p.fadeIn();
}

void TipController::dismiss() {
  expectMainThread("TipController.dismiss");
  if (pending) pending->cancel();
  pending.reset();
  waiting.reset();
  if (shown) {
    shown.reset();
    panel().fadeOut();
  }
}

void TipController::setIsland(std::optional<base::Rect> island, base::Rect bar) {
  expectMainThread("TipController.setIsland");
  std::erase_if(islands, [&](const Island& entry) { return entry.bar == bar; });
  if (island) islands.push_back({bar, *island});
  placeShownTip();
}

void TipController::placeShownTip() {
  expectMainThread("TipController.placeShownTip");
  if (!shown) return;
  TipPanel& p = panel();
  p.place(panelFrame(*shown, p.contentSize));
}

std::optional<base::Rect> TipController::island(const base::Rect& containing) const {
  const base::Point centre = containing.mid();
  for (const Island& entry : islands)
    if (entry.bar.contains(centre)) return entry.island;
  return std::nullopt;
}

base::Rect TipController::panelFrame(BarTip tip, base::Size size) const {
  const double w = size.width, h = size.height;
  const base::Rect screen = screenFrameFor(anchor);
  const double minX = screen.minX() + kScreenInset, maxX = screen.maxX() - kScreenInset;
  const auto fits = [&](const base::Rect& r) { return minX <= r.minX() && r.maxX() <= maxX; };

  // Beside the island: the pinned apps to its left, the tools to its right.
  if (tip == BarTip::pinnedApps || tip == BarTip::tools) {
    if (const auto i = island(anchor)) {
      const double x = tip == BarTip::pinnedApps ? i->minX() - kSpacing - w : i->maxX() + kSpacing;
      const double y = std::max(i->midY() - h / 2, screen.minY() + kBottomInset);
      const base::Rect beside{x, y, w, h};
      if (fits(beside)) return beside;
    }
  }

  // Beside the preview over the tile: the pinned apps try its left first.
  base::Rect reference = anchor;
  if (tip != BarTip::tools && label) {
    const base::Rect left{label->minX() - kSpacing - w, label->minY(), w, h};
    const base::Rect right{label->maxX() + kSpacing, label->minY(), w, h};
    const bool leftFirst = tip == BarTip::pinnedApps;
    for (const base::Rect& candidate : {leftFirst ? left : right, leftFirst ? right : left})
      if (fits(candidate)) return candidate;
    reference = *label;
  }

  // Above the reference: left edges aligned for the pinned apps, right
  // edges for the rest; the right-hand clamp wins.
  double x = tip == BarTip::pinnedApps ? reference.minX() : reference.maxX() - w;
  x = std::max(x, minX);
  x = std::min(x, maxX - w);
  return {x, reference.maxY() + kSpacing, w, h};
}

}  // namespace strandle
