// The window animator's common ground: the phase of an app, its cached
// window list, the overlay panel of each display, the conversion of window
// frames to the screen, freezing layers where they are drawn, and what is
// forgotten when an app goes.

#include "flights/window_animator.h"

#include <algorithm>

#include "base/main_thread.h"
#include "dock/display.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "system/thumbnail_service.h"

namespace strandle {

WindowAnimator::WindowAnimator(std::shared_ptr<ThumbnailService> thumbnails)
    : thumbnails_(std::move(thumbnails)) {}

WindowAnimator::~WindowAnimator() = default;

std::optional<WindowAnimator::Phase> WindowAnimator::phase(std::int32_t pid) const {
  if (const auto it = flights.find(pid); it != flights.end()) return it->second->phase;
  if (pendingHides.count(pid)) return Phase::hiding;
  return std::nullopt;
}

std::vector<AppWindow> WindowAnimator::windows(std::int32_t pid) {
  expectMainThread("WindowAnimator.windows");
  if (const auto it = windowLists.find(pid);
      it != windowLists.end() &&
      base::Date::now().timeIntervalSince(it->second.date) < base::Seconds(kListAge))
    return it->second.windows;
  if (unanswered.count(pid)) return {};
  const auto read = WindowPresence::appWindows(pid, kWindowsTimeout);
  if (!read) {
    unanswered.insert(pid);
    return {};
  }
  cacheWindows(*read, pid);
  return *read;
}

void WindowAnimator::cacheWindows(const std::vector<AppWindow>& list, std::int32_t pid) {
  // An empty list is not kept: the windows it misses (on a Space not shown,
  // one about to open) may be there at the next click, which must see them.
  if (list.empty()) {
    windowLists.erase(pid);
    return;
  }
  windowLists[pid] = WindowList{list, base::Date::now()};
}

void WindowAnimator::forget(std::int32_t pid) {
  expectMainThread("WindowAnimator.forget");
  hiddenPictures.erase(pid);
  windowLists.erase(pid);
  reopens.erase(pid);
  std::erase(preparedPIDs, pid);
  if (const auto it = inPlace.find(pid); it != inPlace.end()) tearDown(it->second, pid);
  if (lastActivation && lastActivation->pid == pid) lastActivation.reset();
}

OverlayWindow& WindowAnimator::overlay(base::Rect screenRect) {
  expectMainThread("WindowAnimator.overlay");
  std::optional<platform::Screen> screen;
  if (platform::Platform::isInstalled()) {
    const auto screens = platform::Platform::current().screens().screens();
    for (const auto& s : screens)
      if (s.frame.contains(screenRect.mid())) {
        screen = s;
        break;
      }
    if (!screen && !screens.empty()) screen = screens.front();
  }
  const std::uint32_t display = screen ? displayID(*screen) : 0;
  auto& panel = overlays[display];
  if (!panel) panel = std::make_unique<OverlayWindow>();
  if (screen) panel->fit(screen->frame);
  return *panel;
}

base::Rect WindowAnimator::screenFrame(base::Rect f) {
  double height = 0;
  if (platform::Platform::isInstalled()) {
    const auto screens = platform::Platform::current().screens().screens();
    if (!screens.empty()) height = screens.front().frame.height();
  }
  return {f.minX(), height - f.maxY(), f.width(), f.height()};
}

void WindowAnimator::freeze(const std::vector<std::shared_ptr<ui::Layer>>& layers) {
  ui::Transaction tx;
  tx.setDisableActions(true);
  for (const auto& layer : layers) {
    if (!layer) continue;
    const ui::LayerState shown = layer->presentation();
    layer->setPosition(shown.position);
    layer->setBounds(shown.bounds);
    layer->setOpacity(shown.opacity);
    layer->removeAllAnimations();
  }
}

std::optional<platform::ImageRef> WindowAnimator::freshPicture(std::uint32_t window,
                                                               double maxAge) const {
  return thumbnails_->cachedImage(window, maxAge);
}

void WindowAnimator::notePrepared(std::int32_t pid) {
  preparedPIDs.push_back(pid);
  if (preparedPIDs.size() > kPreparedRecord)
    preparedPIDs.erase(
        preparedPIDs.begin(),
        preparedPIDs.begin() + static_cast<std::ptrdiff_t>(preparedPIDs.size() - kPreparedRecord));
}

}  // namespace strandle
