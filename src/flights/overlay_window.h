#pragma once
// The transparent panel, one per display, on which the window animator draws
// pictures of other apps' windows: borderless and non-activating, at the
// Dock's window level, on every Space, beside full-screen windows, ignoring
// the mouse so that it never takes a click or focus from another app.
// Pictures are sublayers of the content view's layer, placed in the panel's
// own coordinates (screen coordinates less the panel's origin).
//
// Made and kept by the WindowAnimator for the life of the process; the panel
// orders itself in with its first picture and out with its last. Main thread.

#include <memory>
#include <vector>

#include "base/geometry.h"
#include "platform/image.h"
#include "ui/bitmap.h"
#include "ui/layer.h"
#include "ui/timing.h"
#include "ui/window.h"

namespace strandle {

class OverlayWindow : public ui::Window {
 public:
  OverlayWindow();

  // A picture over the screen rectangle `frame`; orders the panel in when
  // it was out.
  std::shared_ptr<ui::Layer> addPicture(const platform::ImageRef& image, base::Rect frame,
                                        double opacity);
  // The same from the kit's picture of an image (a window picture made
  // ready to draw, whose halvings and shadows then serve every flight).
  std::shared_ptr<ui::Layer> addPicture(const ui::Bitmap& picture, base::Rect frame,
                                        double opacity);
  // Moves a picture from where it is now to `target` (panel coordinates)
  // and `opacity`, animating its position, size and opacity together.
  static void movePicture(ui::Layer& picture, base::Rect target, double opacity, double duration,
                          const ui::TimingFunction& timing);
  // Takes the layers off; the panel goes out when it carries nothing more.
  void removePictures(const std::vector<std::shared_ptr<ui::Layer>>& layers);
  // Follows the screen's frame while no picture lies on the panel.
  void fit(base::Rect screenFrame);
  // The pictures it carries now.
  std::size_t pictureCount() const;

  // How much of a full leg is left: the distance from the layer's position
  // to the target's centre over the distance from `from` to `to`, between
  // 0.3 and 1; 1 when anything is missing or the full leg is under 1 pt.
  double durationFactor(const ui::Layer* layer, const std::optional<base::Rect>& from,
                        const std::optional<base::Rect>& to) const;

  static constexpr double kShortestLeg = 0.3;
};

}  // namespace strandle
