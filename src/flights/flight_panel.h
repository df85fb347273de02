#pragma once
// The borderless panel in which an app's icon flies along an arc from the
// tile it left to the tile it arrives at, growing or shrinking on the way and
// blurring briefly in mid-flight. The panel is just large enough for the arc:
// both rectangles and the apex square, with an 18-point margin.
//
// Owned by one flight of an IconBouncer; main thread.

#include <functional>
#include <memory>

#include "base/geometry.h"
#include "ui/bitmap.h"
#include "ui/layer.h"
#include "ui/window.h"

namespace strandle {

class FlightPanel : public ui::Window {
 public:
  // `start` and `end` in screen coordinates.
  FlightPanel(const ui::Bitmap& icon, base::Rect start, base::Rect end);

  // Runs the 0.5 s flight; `completion` runs on the main thread at its end.
  void run(std::function<void()> completion);

  const std::shared_ptr<ui::Layer>& iconLayer() const { return iconLayer_; }
  base::Rect start() const { return start_; }
  base::Rect end() const { return end_; }
  // The height the icon's centre reaches at the middle of the arc.
  double top() const { return top_; }
  // The arc in panel coordinates: from, control point, to.
  struct Arc {
    base::Point from, control, to;
  };
  Arc arc() const;

  static constexpr double kMargin = 18;
  static constexpr double kRise = 0.8;
  static constexpr double kDuration = 0.5;

 private:
  base::Rect start_;
  base::Rect end_;
  double top_ = 0;
  std::shared_ptr<ui::Layer> iconLayer_;
};

}  // namespace strandle
