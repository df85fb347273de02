#pragma once
// The title bubble: a small borderless panel just above a tile that shows
// the tile's name and mark (a PreviewView). It moves by itself: its centre,
// bottom edge, size, window alpha, content alpha and a sideways slide are
// springs that a display link of the panel steps once per frame, so the
// bubble grows out of the tile, glides from tile to tile, cross-fades a new
// title with a 22-point slide towards the side the tile changed to, and
// folds back into the tile. The display link runs only while a spring moves.
//
// The preview controller makes one on first use and keeps it for the life of
// the process; it drives it with present(), snapshotGhost(), fold() and
// orderOut(). Two levels above the Dock window, on every Space, never key or
// main; glass on macOS 26 and later, the popover material before. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/weak.h"
#include "ui/display_link.h"
#include "ui/hosting_view.h"
#include "ui/layer.h"
#include "ui/window.h"

namespace strandle {

class PreviewModel;
class PreviewController;

class PreviewPanel : public ui::Window {
 public:
  // One value moving towards its target.
  struct Spring {
    double value = 0;
    double velocity = 0;
    double target = 0;
    friend bool operator==(const Spring&, const Spring&) = default;
  };
  // Spring parameters: the period in seconds and the damping ratio.
  struct Motion {
    double response = 0.3;
    double damping = 1;
    friend bool operator==(const Motion&, const Motion&) = default;
  };

  static constexpr Motion kShowMotion{0.3, 1};
  static constexpr Motion kFoldMotion{0.22, 1};
  static constexpr double kSlide = 22;
  // Space between the tile's top and the bubble's bottom.
  static constexpr double kGap = 8;
  static constexpr double kScreenInset = 8;
  static constexpr int kMaxGhosts = 3;

  PreviewPanel(PreviewModel& model, PreviewController& controller);
  ~PreviewPanel() override;

  bool canBecomeKeyWindow() const override;
  bool canBecomeMainWindow() const override;

  // Shows the bubble over `anchor` (screen coordinates) or moves it there.
  void present(base::Rect anchor);
  // Folds a visible bubble back into its tile; it orders itself out at the end.
  void fold();
  // Keeps a picture of the content for a cross-fade; call before changing the title.
  void snapshotGhost();
  // Takes the bubble away at once.
  void orderOut();

  // Told the panel's new frame after every change of frame, none when ordered out.
  std::function<void(std::optional<base::Rect>)> onFrameChange;

  // --- The springs and their step ---
  // Makes sure the display link runs.
  void startLink();
  // Advances the springs to the frame at `targetTimestamp` (media time).
  void step(double targetTimestamp);
  // Turns the spring values into the window's frame and alphas.
  void applyFrame();
  // Where the bubble comes to rest: exactly the content's size.
  base::Rect targetFrame() const;

  ui::FirstClickHostingView& hosting() const { return *hosting_; }
  ui::NativeView& container() const { return *container_; }
  const ui::DisplayLink* link() const { return link_.get(); }
  const std::vector<std::shared_ptr<ui::Layer>>& ghosts() const { return ghosts_; }

  base::Rect anchor{};
  base::Size contentSize{};
  Spring centerX, bottom, width, height, opacity, contentOpacity, slide;
  double slideFrom = 0;
  Motion motion = kShowMotion;
  bool isFolding = false;
  bool isWaitingForSize = false;
  double lastTick = 0;

 private:
  void measure();
  void remeasure();
  void placeAtStart();
  void setTargets();
  double backingScale() const;

  std::shared_ptr<ui::FirstClickHostingView> hosting_;
  std::shared_ptr<ui::NativeView> container_;
  std::vector<std::shared_ptr<ui::Layer>> ghosts_;
  std::unique_ptr<ui::DisplayLink> link_;
  base::WeakPtrFactory<PreviewPanel> weakFactory_{this};
};

}  // namespace strandle
