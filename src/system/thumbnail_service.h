#pragma once
// Pictures of other apps' windows, shared by the window animator and the
// previews, and the screen-recording check. For now only the check.

namespace strandle {

class ThumbnailService {
 public:
  ThumbnailService() = default;
  ThumbnailService(const ThumbnailService&) = delete;
  ThumbnailService& operator=(const ThumbnailService&) = delete;

  // Whether the program may take pictures of other apps' windows.
  bool canCapture() const;
};

}  // namespace strandle
