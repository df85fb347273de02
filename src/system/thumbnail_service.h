#pragma once
// Pictures of other apps' windows, and whether the program may take them.
// A picture is taken through the capture framework (a screenshot of the one
// window, found in the list of shareable content) or, for a window on
// another Space, through the window server's private capture. Every stored
// picture carries the time it was stored and gets a small copy (at most
// 416 × 260 pixels) made off the main thread; whatever cannot be captured
// falls back to the last stored picture of that window, however old. The
// cache loses pictures only when it is trimmed, oldest first, above
// 300,000,000 bytes of full-size pictures, and when the previews close a
// window. Its users judge a picture by its age alone. Each stored picture is
// also made ready to draw off the main thread (its halvings, for the flights
// that shrink it), and kept so while stored. A capture may hand back the
// very picture stored before (the window server copies what it composited):
// stored again with the new date, it keeps the small copy and the halvings
// made from it, since each is made once per source picture.
//
// One instance, made by the application controller and shared by the window
// animator and the previews; confined to the main thread, and released there
// (the controller holds it so) wherever its last reference goes. Its state lives in
// a shared block that its running tasks hold, so a task that ends after the
// service is gone touches nothing freed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "base/task.h"
#include "base/time.h"
#include "platform/image.h"
#include "platform/screen_capture.h"
#include "ui/bitmap.h"

namespace strandle {

class ThumbnailService {
 public:
  static constexpr int kSmallWidth = 416;
  static constexpr int kSmallHeight = 260;
  static constexpr std::size_t kCacheLimit = 300'000'000;
  static constexpr double kContentReuse = 2.0;
  static constexpr double kContentRetry = 0.25;
  static constexpr double kPermissionReuse = 1.0;

  // A picture and the moment it was stored (for a small copy: the moment its
  // source picture was stored).
  struct Picture {
    platform::ImageRef image;
    base::Date date;
  };

  ThumbnailService();
  // A cache trimmed above `cacheLimit` bytes instead.
  explicit ThumbnailService(std::size_t cacheLimit);
  ~ThumbnailService();
  ThumbnailService(const ThumbnailService&) = delete;
  ThumbnailService& operator=(const ThumbnailService&) = delete;

  // Whether screen recording is allowed, asked of the system at most once a second.
  static bool canCapture();

  // The stored picture when it is at most `maxAge` seconds old; no capture.
  std::optional<platform::ImageRef> cachedImage(std::uint32_t window, double maxAge) const;
  // Takes a new picture, stores and returns it; else the stored one of any age.
  base::Task<std::optional<platform::ImageRef>> image(std::uint32_t window, bool isOnOtherSpace);
  // Puts a picture into the cache as the window's newest, trims the cache
  // oldest first and starts the picture's small copy.
  void store(platform::ImageRef picture, std::uint32_t window);
  // The previews closed the window: its pictures go with it.
  void forget(std::uint32_t window);
  // The kit's picture of a stored picture, its halvings made when it was
  // stored; for any other picture (or one not made ready yet), a kit
  // picture made now, not kept.
  ui::Bitmap drawable(const platform::ImageRef& picture) const;
  // The small copy of the window's stored picture, made if needed.
  base::Task<std::optional<platform::ImageRef>> smallCopy(std::uint32_t window);

  // Open to the previews and the animator: they read both, and the previews
  // remove a closed window's entries.
  std::map<std::uint32_t, Picture>& cache();
  std::map<std::uint32_t, Picture>& small();
  // Called on the main thread each time a small copy is stored.
  void setOnSmallCopy(std::function<void(std::uint32_t, platform::ImageRef)> callback);

  // Draws a copy that fits in `maxWidth` × `maxHeight` pixels (never
  // enlarged), averaging the pixels each new pixel covers, in one pass over
  // the picture (thumbnail_service_small_copy.cpp). Any thread.
  static std::optional<platform::ImageRef> makeSmallCopy(const platform::Image& picture,
                                                         int maxWidth, int maxHeight);
  // The size `makeSmallCopy` gives.
  static std::pair<int, int> smallSize(int width, int height, int maxWidth, int maxHeight);

  // For tests: how many pictures were stored and small copies drawn, and
  // whether a listing runs.
  int picturesStored() const;
  int smallCopiesDrawn() const;
  bool isListing() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace strandle
