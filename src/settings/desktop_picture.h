#pragma once
// The small copy of the desktop picture that every picture of the bar in the
// settings window is drawn over, and the views that share it:
// `DesktopPicture` holds the picture of the screen under the pointer, loaded
// off the main thread at each opening and closing of the panel (the same
// file is not loaded twice in a row; a newer load supersedes an older one);
// `desktopBackground` shows it filling the space from its bottom edge, or a
// blue-violet-orange gradient while there is none; `previewGlassShape` lays
// the bar's own glass (before macOS 26 the regular material) in a shape.
// One picture per process (`DesktopPicture::shared`). Main thread, but for
// the decoding.

#include <functional>
#include <optional>
#include <string>

#include "base/observable.h"
#include "base/task.h"
#include "base/weak.h"
#include "platform/image.h"
#include "stores/bar_look.h"
#include "ui/bitmap.h"
#include "ui/view.h"

namespace strandle {

class DesktopPicture {
 public:
  // The longer side of the decoded copy, in pixels.
  static constexpr int kMaxPixelSize = 1400;

  DesktopPicture() = default;
  DesktopPicture(const DesktopPicture&) = delete;
  DesktopPicture& operator=(const DesktopPicture&) = delete;

  // The one picture of the process, made on first use.
  static DesktopPicture& shared();

  // The picture on show; none until a load produced one (or after one produced none).
  const std::optional<ui::Bitmap>& image() const { return image_; }
  // The file last asked for.
  const std::optional<std::string>& url() const { return url_; }
  // Told each time `image` changes.
  [[nodiscard]] base::Subscription observe(std::function<void()> f) {
    return changed_.observe(std::move(f));
  }

  // Loads the desktop picture of the screen under the pointer (the main
  // screen when none holds it) unless it is the file loaded last; returns at once.
  void refresh();
  // The decoded copy of a picture file; none when it cannot be read. Any thread.
  static platform::ImageRef thumbnail(const std::string& path);

 private:
  void setImage(platform::ImageRef picture);
  static base::Task<void> load(base::WeakPtr<DesktopPicture> self, std::string path);

  std::optional<ui::Bitmap> image_;
  platform::ImageRef source_;
  std::optional<std::string> url_;
  base::TaskHandle<void> loading_;
  base::Signal<> changed_;
  base::WeakPtrFactory<DesktopPicture> weakFactory_{this};
};

// The desktop picture filling the space offered from its bottom edge,
// centred across and not clipped; the gradient while there is none. Redraws
// when the picture changes.
ui::View desktopBackground();

// The glass surface of the bar in `cornerRadius`: the bar's own glass view,
// which lives as long as the view that made it, on macOS 26 and later; the
// regular material with square corners before.
struct PreviewGlassShape {
  GlassKind kind = GlassKind::clear;
  double blur = 0;
  double cornerRadius = 0;

  ui::View body() const;
};

}  // namespace strandle
