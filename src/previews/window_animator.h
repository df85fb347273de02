#pragma once
// The flights of window pictures into an app's icon when it hides and out
// of it when it shows. For now it only keeps the shared thumbnail service
// it will take its pictures from.

namespace strandle {

class ThumbnailService;

class WindowAnimator {
 public:
  explicit WindowAnimator(ThumbnailService& thumbnails) : thumbnails_(thumbnails) {}
  WindowAnimator(const WindowAnimator&) = delete;
  WindowAnimator& operator=(const WindowAnimator&) = delete;

  ThumbnailService& thumbnails() const { return thumbnails_; }

 private:
  ThumbnailService& thumbnails_;
};

}  // namespace strandle
