// The window animator's picture preparation, as far as the hovers need it
// before the flights exist: the app's own window list, and pictures of its
// visible windows taken ahead of use.

#include <memory>

#include "base/main_thread.h"
#include "base/task.h"
#include "flights/window_animator.h"
#include "system/lost_pids.h"
#include "system/thumbnail_service.h"

namespace strandle {

namespace {

// A picture younger than this needs no new capture before a hover.
constexpr double kPreparedAge = 2.0;

// Takes the pictures one after the other while the animator (and with it
// the service it was made with) lives.
base::Task<void> capture(std::weak_ptr<const bool> alive, ThumbnailService* thumbnails,
                         std::vector<std::uint32_t> windows) {
  for (const std::uint32_t window : windows) {
    if (base::isCancelled() || alive.expired()) co_return;
    co_await thumbnails->image(window, false);
  }
}

}  // namespace

std::vector<AppWindow> WindowAnimator::windows(std::int32_t pid) const {
  return WindowPresence::appWindows(pid, kWindowsTimeout).value_or(std::vector<AppWindow>{});
}

void WindowAnimator::preparePictures(const platform::RunningApplicationRef& app) {
  expectMainThread("WindowAnimator.preparePictures");
  if (!app) return;
  const std::int32_t pid = LostPIDs::pid(*app);
  preparedPIDs.push_back(pid);
  std::vector<std::uint32_t> needed;
  for (const AppWindow& window : windows(pid))
    if (!window.isMinimized && !thumbnails_.cachedImage(window.id, kPreparedAge))
      needed.push_back(window.id);
  if (!needed.empty()) base::runOnMain(capture(alive_, &thumbnails_, std::move(needed)));
}

}  // namespace strandle
