/*
 * Draws pictures as sublayers of a clear, click-through panel and moves them by animation. Callers
 * pass screen rectangles to addPicture, which places them less the panel's origin, while
 * movePicture takes panel coordinates. The sublayer list decides the panel's own state: addPicture
 * orders the panel in, removePictures orders it out once the list is empty, and fit changes the
 * frame only while it is empty.
 */
#include "flights/overlay_window.h"

#include <algorithm>
#include <cmath>

#include "base/main_thread.h"
#include "flights/panel_behavior.h"
#include "platform/own_windows.h"
#include "ui/bitmap.h"
#include "ui/native_view.h"

namespace strandle {

namespace {

double distance(base::Point a, base::Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

OverlayWindow::OverlayWindow() : ui::Window("overlay", ui::StyleMask::nonactivatingPanel) {
  setLevel(platform::WindowLevel::dock);
  setCollectionBehavior(kEverySpaceBeside);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
  setHasShadow(false);
  setIgnoresMouseEvents(true);
  setAnimationBehavior(kNoAnimation);
  setContentView(std::make_shared<ui::NativeView>());
}

std::shared_ptr<ui::Layer> OverlayWindow::addPicture(const platform::ImageRef& image,
                                                     base::Rect frame, double opacity) {
  // An image that is null or has no width still gets a layer, without contents, so the caller has
  // one to animate and remove.
  return addPicture(image && image->width > 0 ? ui::Bitmap::fromImage(image) : ui::Bitmap(), frame,
                    opacity);
}

std::shared_ptr<ui::Layer> OverlayWindow::addPicture(const ui::Bitmap& picture, base::Rect frame,
                                                     double opacity) {
  expectMainThread("OverlayWindow.addPicture");
  if (!isVisible()) orderFrontRegardless();
  auto layer = ui::Layer::make();
  layer->name = "picture";
  // Its pixels to the frame's points (the kit's picture is shared with
  // whatever it was made ready for).
  if (picture && picture.pixelWidth() > 0)
    layer->setContents(
        ui::Bitmap::adopt(picture.surface(), picture.pixelWidth() / std::max(1.0, frame.width())));
  layer->setContentsGravity(ui::ContentsGravity::resize);
  ui::LayerShadow shadow;
  shadow.opacity = 0.3;
  shadow.radius = 16;
  shadow.offset = {0, -6};
  layer->setShadow(shadow);
  {
    ui::Transaction tx;
    // Frame and opacity take effect at once, not as implicit animations.
    tx.setDisableActions(true);
    layer->setFrame(frame.offsetBy(-this->frame().minX(), -this->frame().minY()));
    layer->setOpacity(opacity);
    contentView()->layer()->addSublayer(layer);
  }
  return layer;
}

void OverlayWindow::removePictures(const std::vector<std::shared_ptr<ui::Layer>>& layers) {
  expectMainThread("OverlayWindow.removePictures");
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    for (const auto& layer : layers)
      if (layer) layer->removeFromSuperlayer();
  }
  if (contentView()->layer()->sublayers().empty()) orderOut();
}

void OverlayWindow::fit(base::Rect screenFrame) {
  // Pictures are placed relative to the panel's origin, so a new frame would shift them on the
  // screen.
  if (!contentView()->layer()->sublayers().empty()) return;
  if (frame() != screenFrame) setFrame(screenFrame, false);
}

std::size_t OverlayWindow::pictureCount() const {
  return contentView()->layer()->sublayers().size();
}

double OverlayWindow::durationFactor(const ui::Layer* layer, const std::optional<base::Rect>& from,
                                     const std::optional<base::Rect>& to) const {
  if (!layer || !from || !to) return 1;
  const double full = distance(from->mid(), to->mid());
  if (full <= 1) return 1;
  const base::Point target = to->offsetBy(-frame().minX(), -frame().minY()).mid();
  // The position is the layer's set value, which movePicture puts at its target at once, so a
  // moving picture must be frozen first. With 400 points between the centres, 200 left give 0.5,
  // while 40 left give 0.1, raised to 0.3.
  const double remaining = distance(layer->position(), target);
  return std::clamp(remaining / full, kShortestLeg, 1.0);
}

void OverlayWindow::movePicture(ui::Layer& picture, base::Rect target, double opacity,
                                double duration, const ui::TimingFunction& timing) {
  // Read before the transaction below overwrites them with the end values, which are set ahead so
  // that the picture stays at its target when the animations are done.
  const base::Point fromPosition = picture.position();
  const base::Size fromSize = picture.bounds().size;
  const double fromOpacity = picture.opacity();
  {
    ui::Transaction set;
    set.setDisableActions(true);
    picture.setPosition(target.mid());
    picture.setBounds({picture.bounds().origin, target.size});
    picture.setOpacity(opacity);
  }
  picture.add(ui::BasicAnimation("position", fromPosition, target.mid(), duration, timing),
              "position");
  picture.add(ui::BasicAnimation("bounds.size", fromSize, target.size, duration, timing),
              "bounds.size");
  picture.add(ui::BasicAnimation("opacity", fromOpacity, opacity, duration, timing), "opacity");
}

}  // namespace strandle
