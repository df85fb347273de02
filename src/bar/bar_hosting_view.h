#pragma once
// Hosts a bar's declarative view with first-click behaviour, and watches the
// drags that start in the bar: they stay inside the program (no operation is
// offered outside it), the model hears when each one ends, and a picture
// dropped where nothing takes it flies back to where it came from in a
// transparent panel of its own instead of the system's slide-back.

#include <functional>
#include <memory>
#include <optional>

#include "barview/bar_view.h"
#include "ui/dragging_session.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace strandle {

// A clear, click-through panel over one screen, one level above the bars, in
// which a refused drag's picture flies home.
class FlyBackPanel : public ui::Window {
 public:
  FlyBackPanel();

  // Readies the panel for a drag whose picture has this screen frame.
  void ready(const base::Rect& pictureFrame);
  // Flies the picture from the release frame to its home frame.
  void fly(const base::Rect& from, const base::Rect& to, const ui::Bitmap& picture);
  // The flight's completion: only the newest flight orders the panel out.
  void land(int flight);
  // Called off because the drop was taken.
  void dismiss();

  // The flight time for a distance between midpoints, in seconds.
  static double flightDuration(double distance);

  const std::shared_ptr<ui::Layer>& picture() const { return picture_; }
  int flight() const { return flight_; }

 private:
  std::shared_ptr<ui::Layer> picture_;
  int flight_ = 0;
};

class BarHostingView : public ui::FirstClickHostingView {
 public:
  struct DragStart {
    base::Rect frame;   // the picture on screen
    base::Point point;  // the pointer when the drag began
    ui::Bitmap picture;
  };

  explicit BarHostingView(BarView rootView);
  std::string kind() const override { return "BarHostingView"; }

  const BarView& rootView() const { return rootView_; }
  using ui::FirstClickHostingView::setRootView;
  void setRootView(BarView rootView);

  // Called at the end of every drag that started in this view.
  std::function<void()> onDragEnd;
  const std::optional<DragStart>& dragStart() const { return dragStart_; }
  // Made on the first recorded drag, then kept.
  FlyBackPanel* flyBack() const { return flyBack_.get(); }

  // The dragging-source calls, in screen coordinates.
  void draggingSessionWillBegin(ui::DraggingSession& session, base::Point point) override;
  unsigned sourceOperationMask(ui::DraggingContext context) const override;
  void draggingSessionEnded(ui::DraggingSession& session, base::Point point,
                            unsigned operation) override;

 private:
  void dragBegan(ui::DraggingSession& session, base::Point point);
  void dragEnded(unsigned operation, base::Point point);
  FlyBackPanel& flyBackPanel();

  BarView rootView_;
  // How many root views were set after the first; each has an id of its own.
  int generation_ = 0;
  std::optional<DragStart> dragStart_;
  std::unique_ptr<FlyBackPanel> flyBack_;
};

}  // namespace strandle
