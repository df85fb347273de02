#include "system/thumbnail_service.h"

#include <limits>
#include <utility>
#include <vector>

#include "base/continuation.h"
#include "base/main_thread.h"
#include "base/scheduler.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "system/spaces.h"
#include "system/window_capture.h"

namespace strandle {

using platform::ImageRef;
using Picture = ThumbnailService::Picture;

struct ThumbnailService::State {
  std::map<std::uint32_t, Picture> cache;
  std::map<std::uint32_t, Picture> small;
  std::function<void(std::uint32_t, ImageRef)> onSmallCopy;
  struct Making {
    base::Date date;
    base::TaskHandle<std::optional<ImageRef>> task;
  };
  std::map<std::uint32_t, Making> making;
  // The full picture each `small` entry was made from, not kept alive by it.
  std::map<std::uint32_t, std::weak_ptr<const platform::Image>> smallSource;
  // Each `cache` picture ready to draw, and the image it was made from.
  struct Drawable {
    ImageRef image;
    ui::Bitmap picture;
  };
  std::map<std::uint32_t, Drawable> drawable;
  std::optional<platform::ShareableContent> content;
  base::Date contentDate{-std::numeric_limits<double>::max()};
  std::optional<base::TaskHandle<void>> listing;
  std::vector<std::function<void(bool)>> listWaiters;
  int drawn = 0;
  int stored = 0;
  std::size_t limit = ThumbnailService::kCacheLimit;
  // The service has gone: tasks that still finish store and start nothing.
  bool gone = false;
};

namespace {

using StatePtr = std::shared_ptr<ThumbnailService::State>;

double secondsSince(base::Date date) {
  return base::Date::now().timeIntervalSince(date).count();
}

std::optional<ImageRef> storedPicture(const ThumbnailService::State& s, std::uint32_t window,
                                      double maxAge) {
  const auto it = s.cache.find(window);
  if (it == s.cache.end()) return std::nullopt;
  if (maxAge >= secondsSince(it->second.date)) return it->second.image;
  return std::nullopt;
}

std::optional<ImageRef> anyAge(const ThumbnailService::State& s, std::uint32_t window) {
  return storedPicture(s, window, std::numeric_limits<double>::infinity());
}

void forgetWindow(ThumbnailService::State& s, std::uint32_t window) {
  s.cache.erase(window);
  s.small.erase(window);
  s.smallSource.erase(window);
  s.drawable.erase(window);
}

std::size_t bytesOf(const ImageRef& image) {
  return image ? static_cast<std::size_t>(image->bytesPerRow()) *
                     static_cast<std::size_t>(image->height)
               : 0;
}

base::Task<std::optional<ImageRef>> drawSmallCopy(ImageRef picture) {
  co_return ThumbnailService::makeSmallCopy(*picture, ThumbnailService::kSmallWidth,
                                            ThumbnailService::kSmallHeight);
}

base::Task<std::optional<ImageRef>> smallCopyOf(StatePtr s, std::uint32_t window) {
  if (s->gone) co_return std::nullopt;
  const auto source = s->cache.find(window);
  if (source == s->cache.end()) co_return std::nullopt;
  const Picture picture = source->second;
  if (const auto it = s->small.find(window); it != s->small.end()) {
    if (it->second.date == picture.date) co_return it->second.image;
    // The very picture stored again (the window server handed out what it
    // had composited for a window that did not change): the copy made from
    // it stands for the new date.
    if (const auto from = s->smallSource.find(window);
        from != s->smallSource.end() && from->second.lock() == picture.image) {
      it->second.date = picture.date;
      const ImageRef copy = it->second.image;
      if (s->onSmallCopy) s->onSmallCopy(window, copy);
      co_return copy;
    }
  }
  if (const auto it = s->making.find(window);
      it != s->making.end() && it->second.date == picture.date) {
    const auto task = it->second.task;
    co_return co_await task.value();
  }
  ++s->drawn;
  const auto task = base::detached(base::QoS::userInitiated, drawSmallCopy(picture.image));
  s->making[window] = {picture.date, task};
  const std::optional<ImageRef> result = co_await task.value();
  if (const auto it = s->making.find(window);
      it != s->making.end() && it->second.date == picture.date)
    s->making.erase(it);
  const auto current = s->cache.find(window);
  if (result && current != s->cache.end() && current->second.date == picture.date) {
    s->small[window] = {*result, picture.date};
    s->smallSource[window] = picture.image;
    if (s->onSmallCopy) s->onSmallCopy(window, *result);
  }
  co_return result;
}

// A picture ready to draw, every halving made. Off the main thread: the
// picture is new and nothing else sees it until it is handed back.
base::Task<ui::Bitmap> drawDrawable(ImageRef picture) {
  ui::Bitmap drawable = ui::Bitmap::fromImage(std::move(picture));
  drawable.reduced(0);
  co_return drawable;
}

// Makes the window's stored picture ready to draw, and keeps that while the
// picture is still the window's.
base::Task<void> prepareDrawable(StatePtr s, std::uint32_t window) {
  const auto source = s->cache.find(window);
  if (s->gone || source == s->cache.end()) co_return;
  const ImageRef image = source->second.image;
  if (const auto kept = s->drawable.find(window);
      kept != s->drawable.end() && kept->second.image == image)
    co_return;
  const ui::Bitmap made =
      co_await base::detached(base::QoS::userInitiated, drawDrawable(image)).value();
  const auto current = s->cache.find(window);
  if (s->gone || current == s->cache.end() || current->second.image != image) co_return;
  s->drawable[window] = {image, made};
}

void storePicture(const StatePtr& s, ImageRef picture, std::uint32_t window) {
  if (s->gone) return;
  ++s->stored;
  // A picture replaced by another is no longer drawn from the service.
  if (const auto kept = s->drawable.find(window);
      kept != s->drawable.end() && kept->second.image != picture)
    s->drawable.erase(kept);
  s->cache[window] = {std::move(picture), base::Date::now()};
  std::size_t total = 0;
  for (const auto& [number, entry] : s->cache) total += bytesOf(entry.image);
  while (total > s->limit && s->cache.size() >= 2) {
    auto oldest = s->cache.begin();
    for (auto it = s->cache.begin(); it != s->cache.end(); ++it)
      if (it->second.date < oldest->second.date) oldest = it;
    total -= bytesOf(oldest->second.image);
    forgetWindow(*s, oldest->first);
  }
  // Every stored picture gets its small copy and is made ready to draw
  // without waiting for a caller.
  base::runOnMain([](StatePtr s, std::uint32_t window) -> base::Task<void> {
    co_await smallCopyOf(std::move(s), window);
  }(s, window));
  base::runOnMain(prepareDrawable(s, window));
}

base::Task<void> fetchContent(StatePtr s) {
  platform::ScreenCapture* capture = platform::Platform::current().screenCapture();
  if (capture) {
    const auto answer =
        co_await base::withContinuation<platform::CaptureAnswer<platform::ShareableContent>>(
            [capture](auto resume) {
              capture->getShareableContent(false, false, std::move(resume));
            });
    if (answer.value) {
      s->content = *answer.value;
      s->contentDate = base::Date::now();
    }
  }
  s->listing.reset();
  for (auto& resume : std::exchange(s->listWaiters, {})) resume(true);
}

base::Task<std::optional<platform::ShareableContent>> listContent(StatePtr s) {
  if (s->gone) co_return std::nullopt;
  // Waiting through the state (not on the listing's task) lets the service
  // drop its waiters when it goes: a task waiting on another that never
  // ends would keep both, and the state, for good.
  co_await base::withContinuation<bool>([&s](auto resume) {
    s->listWaiters.push_back(std::move(resume));
    if (!s->listing) s->listing = base::runOnMain(fetchContent(s));
  });
  co_return s->content;
}

std::optional<platform::ShareableWindow> findWindow(
    const std::optional<platform::ShareableContent>& content, std::uint32_t window) {
  if (!content) return std::nullopt;
  for (const auto& w : content->windows)
    if (w.windowID == window) return w;
  return std::nullopt;
}

base::Task<std::optional<platform::ShareableWindow>> shareableWindow(StatePtr s,
                                                                     std::uint32_t window) {
  const double age = secondsSince(s->contentDate);
  if (age <= ThumbnailService::kContentReuse && s->content) {
    if (auto found = findWindow(s->content, window)) co_return found;
  }
  // A window missing from a list fetched a moment ago causes no new fetch.
  if (age > ThumbnailService::kContentRetry || s->listing)
    co_return findWindow(co_await listContent(s), window);
  co_return std::nullopt;
}

base::Task<std::optional<ImageRef>> captureOnOtherSpace(std::uint32_t window) {
  co_return Spaces::captureWindowImage(window);
}

base::Task<std::optional<ImageRef>> takePicture(StatePtr s, std::uint32_t window,
                                                bool isOnOtherSpace) {
  if (!ThumbnailService::canCapture()) co_return anyAge(*s, window);
  if (isOnOtherSpace) {
    const auto task = base::detached(base::QoS::userInitiated, captureOnOtherSpace(window));
    if (auto picture = co_await task.value(); picture && *picture) {
      storePicture(s, *picture, window);
      co_return *picture;
    }
    co_return anyAge(*s, window);
  }
  const auto shareable = co_await shareableWindow(s, window);
  if (!shareable) co_return anyAge(*s, window);
  if (!(shareable->frame.width() > 1.0) || !(shareable->frame.height() > 1.0))
    co_return anyAge(*s, window);
  platform::ScreenCapture* capture = platform::Platform::current().screenCapture();
  if (!capture) co_return anyAge(*s, window);
  if (const auto captured = co_await captureWindowPicture(capture, *shareable)) {
    storePicture(s, captured->image, window);
    co_return captured->image;
  }
  co_return anyAge(*s, window);
}

}  // namespace

ThumbnailService::ThumbnailService() : state_(std::make_shared<State>()) {}
ThumbnailService::ThumbnailService(std::size_t cacheLimit) : ThumbnailService() {
  state_->limit = cacheLimit;
}
ThumbnailService::~ThumbnailService() {
  // The state holds its running listing and small copies, and they hold the
  // state: a task still running when the service goes (the program's end)
  // would keep both, pictures and all, for good. The tasks are cancelled and
  // let go; those that still finish find an empty state.
  State& s = *state_;
  s.gone = true;
  if (s.listing) s.listing->cancel();
  s.listing.reset();
  const auto waiters = std::exchange(s.listWaiters, {});
  for (auto& [window, making] : s.making) making.task.cancel();
  s.making.clear();
  s.onSmallCopy = nullptr;
  s.cache.clear();
  s.small.clear();
  s.smallSource.clear();
  s.drawable.clear();
  s.content.reset();
}

bool ThumbnailService::canCapture() {
  struct PermissionCheck {
    bool answer = false;
    base::Date checked{-std::numeric_limits<double>::max()};
  };
  auto& check = base::Scheduler::current().processShared<PermissionCheck>();
  if (secondsSince(check.checked) > kPermissionReuse) {
    check.answer = platform::Platform::current().windowServer().preflightScreenCaptureAccess();
    check.checked = base::Date::now();
  }
  return check.answer;
}

std::optional<ImageRef> ThumbnailService::cachedImage(std::uint32_t window, double maxAge) const {
  return storedPicture(*state_, window, maxAge);
}

void ThumbnailService::forget(std::uint32_t window) {
  expectMainThread("ThumbnailService.forget");
  forgetWindow(*state_, window);
}

base::Task<std::optional<ImageRef>> ThumbnailService::image(std::uint32_t window,
                                                            bool isOnOtherSpace) {
  expectMainThread("ThumbnailService.image");
  return takePicture(state_, window, isOnOtherSpace);
}

base::Task<std::optional<ImageRef>> ThumbnailService::smallCopy(std::uint32_t window) {
  expectMainThread("ThumbnailService.smallCopy");
  return smallCopyOf(state_, window);
}

void ThumbnailService::store(platform::ImageRef picture, std::uint32_t window) {
  expectMainThread("ThumbnailService.store");
  storePicture(state_, std::move(picture), window);
}

ui::Bitmap ThumbnailService::drawable(const platform::ImageRef& picture) const {
  for (const auto& [window, made] : state_->drawable)
    if (made.image == picture) return made.picture;
  return ui::Bitmap::fromImage(picture);
}

std::map<std::uint32_t, Picture>& ThumbnailService::cache() {
  return state_->cache;
}

std::map<std::uint32_t, Picture>& ThumbnailService::small() {
  return state_->small;
}

void ThumbnailService::setOnSmallCopy(
    std::function<void(std::uint32_t, platform::ImageRef)> callback) {
  state_->onSmallCopy = std::move(callback);
}

int ThumbnailService::smallCopiesDrawn() const {
  return state_->drawn;
}

int ThumbnailService::picturesStored() const {
  return state_->stored;
}

bool ThumbnailService::isListing() const {
  return state_->listing.has_value();
}

}  // namespace strandle
