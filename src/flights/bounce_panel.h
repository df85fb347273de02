#pragma once
// The borderless panel laid over a tile whose app asks for attention: it
// covers the tile and 0.9 of its height above it, shows a copy of the app's
// icon exactly over the tile's icon and hops it (three hops, 0.92 s in all).
// Clicks pass through to the tile below.
//
// Owned by one bounce of an IconBouncer; main thread.

#include <functional>
#include <memory>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/layer.h"
#include "ui/window.h"

namespace strandle {

class BouncePanel : public ui::Window {
 public:
  // `icon` draws the app's icon; called again when the tile's width changes.
  explicit BouncePanel(ui::Bitmap icon);

  // Places the panel over the icon rectangle `rect` (screen coordinates).
  void place(base::Rect rect);
  // One cycle of hops; `completion` runs on the main thread when it ends.
  void hop(std::function<void()> completion);

  const std::shared_ptr<ui::Layer>& iconLayer() const { return iconLayer_; }
  double iconSize() const { return iconSize_; }

  // Room above the tile for the highest hop, in tile heights.
  static constexpr double kHeadroom = 0.9;
  // (height in icon widths, seconds) of each hop.
  static constexpr double kHops[3][2] = {{0.9, 0.44}, {0.4, 0.29}, {0.18, 0.19}};
  static constexpr double kHopDuration = 0.92;

 private:
  ui::Bitmap icon_;
  std::shared_ptr<ui::Layer> iconLayer_;
  double iconSize_ = 0;
};

// The window settings every bounce and icon-flight panel shares.
void applyIconPanelSettings(ui::Window& panel);

}  // namespace strandle
