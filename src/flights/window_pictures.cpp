// Pictures of an app's windows taken before they are needed: when the
// pointer rests on the app's tile (`prepare`, one window after the other)
// and when it approaches the bar or a drag begins (`preparePictures`, the
// window list read off the main thread and the pictures taken side by side).
// The pictures are not kept here: the thumbnail service caches them.

#include <memory>

#include "base/main_thread.h"
#include "base/task.h"
#include "flights/window_animator.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "system/lost_pids.h"
#include "system/thumbnail_service.h"

namespace strandle {

namespace {

bool isTrusted() {
  return platform::Platform::current().accessibility().isProcessTrusted();
}

// Whether a window on screen has no picture, or one older than `maxAge`.
bool isStale(const AppWindow& window, const ThumbnailService& thumbnails, double maxAge) {
  return !window.isMinimized && !thumbnails.cachedImage(window.id, maxAge);
}

// The windows on screen whose picture is missing or older than `maxAge`.
std::vector<std::uint32_t> stale(const std::vector<AppWindow>& windows,
                                 const ThumbnailService& thumbnails, double maxAge) {
  std::vector<std::uint32_t> out;
  for (const AppWindow& window : windows)
    if (isStale(window, thumbnails, maxAge)) out.push_back(window.id);
  return out;
}

// One picture after the other, while the animator lives: each window's age
// is judged when its turn comes, so a picture taken meanwhile is not taken again.
base::Task<void> captureInTurn(base::WeakPtr<WindowAnimator> animator,
                               std::vector<AppWindow> windows) {
  for (const AppWindow& window : windows) {
    WindowAnimator* self = animator.get();
    if (!self || base::isCancelled()) co_return;
    if (isStale(window, self->thumbnails(), WindowAnimator::kPreparedAge))
      co_await self->thumbnails().image(window.id, false);
  }
}

// One picture, for a capture that runs beside others.
base::Task<void> captureOne(base::WeakPtr<WindowAnimator> animator, std::uint32_t window) {
  if (WindowAnimator* self = animator.get()) co_await self->thumbnails().image(window, false);
}

// The app's window list without a time-out of its own, read off the main thread.
base::Task<std::optional<std::vector<AppWindow>>> readWindows(std::int32_t pid) {
  co_return WindowPresence::appWindows(pid);
}

}  // namespace

void WindowAnimator::prepare(const platform::RunningApplicationRef& app) {
  expectMainThread("WindowAnimator.prepare");
  if (!app) return;
  const std::int32_t pid = LostPIDs::pid(*app);
  if (pid <= 0 || flights.count(pid) || app->isHidden() || !isTrusted()) return;
  if (const auto it = windowLists.find(pid);
      it != windowLists.end() &&
      base::Date::now().timeIntervalSince(it->second.date) < base::Seconds(kListAge))
    return;
  if (unanswered.count(pid)) return preparePictures(app);
  std::vector<AppWindow> list;
  if (const auto read = WindowPresence::appWindows(pid, kWindowsTimeout)) {
    list = *read;
    cacheWindows(list, pid);
  } else {
    unanswered.insert(pid);
  }
  base::runOnMain(captureInTurn(weak_.weak(), std::move(list)));
}

void WindowAnimator::preparePictures(const platform::RunningApplicationRef& app) {
  expectMainThread("WindowAnimator.preparePictures");
  if (!app) return;
  const std::int32_t pid = LostPIDs::pid(*app);
  notePrepared(pid);
  if (pid <= 0 || flights.count(pid) || app->isHidden() || preparing.count(pid) || !isTrusted())
    return;
  preparing.insert(pid);
  base::runOnMain(runPreparation(weak_.weak(), pid));
}

base::Task<void> WindowAnimator::runPreparation(base::WeakPtr<WindowAnimator> weak,
                                                std::int32_t pid) {
  std::vector<AppWindow> list;
  WindowAnimator* at = weak.get();
  if (!at) co_return;
  if (const auto it = at->windowLists.find(pid);
      it != at->windowLists.end() &&
      base::Date::now().timeIntervalSince(it->second.date) < base::Seconds(kListAge)) {
    list = it->second.windows;
  } else {
    const auto read = co_await base::detached(base::QoS::defaultQoS, readWindows(pid)).value();
    WindowAnimator* self = weak.get();
    if (!self) co_return;
    if (!read) {
      self->unanswered.insert(pid);
    } else {
      self->unanswered.erase(pid);
      self->cacheWindows(*read, pid);
      list = *read;
    }
  }
  WindowAnimator* self = weak.get();
  if (!self) co_return;
  std::vector<base::TaskHandle<void>> captures;
  for (const std::uint32_t window : stale(list, *self->thumbnails_, kPreparedAge))
    captures.push_back(base::runOnMain(captureOne(weak, window)));
  for (const auto& capture : captures) co_await capture.value();
  if (WindowAnimator* still = weak.get()) still->preparing.erase(pid);
}

base::Task<void> WindowAnimator::waitWhilePreparing(std::int32_t pid, base::Seconds timeout) {
  return waitOnPreparation(weak_.weak(), pid, timeout);
}

base::Task<void> WindowAnimator::waitOnPreparation(base::WeakPtr<WindowAnimator> weak,
                                                   std::int32_t pid, base::Seconds timeout) {
  const base::Instant deadline = base::continuousNow() + timeout;
  while (base::continuousNow() < deadline) {
    WindowAnimator* self = weak.get();
    if (!self || !self->preparing.count(pid)) co_return;
    co_await base::sleep(base::Seconds(0.01));
    // A cancelled sleep returns at once: waiting on would spin until the deadline.
    if (base::isCancelled()) co_return;
  }
}

}  // namespace strandle
