#pragma once
// Hover that works in panels which never become key, while the program is
// not the active app. `onHoverTracked(view, action)` lays a transparent
// tracking view over `view`; the tracker calls `action(true)` when the
// pointer comes over the view and `action(false)` when it leaves. The
// decision is made by geometry, for every tracked view of the process at
// once, on each pointer move anywhere on the screen (a global and a local
// mouse-moved monitor) and whenever a tracking area fires; within one
// decision every leave runs before any enter. Clicks, drags and scrolls
// pass through the tracker to the views below it.
//
// Main thread only: every entry point checks that it runs there, and a
// tracking view whose last reference goes away on another thread is
// destroyed on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/events.h"
#include "ui/native_view.h"
#include "ui/view.h"

namespace strandle {

struct HoverTracker {
  std::function<void(bool)> action;

  class TrackingView : public ui::NativeView {
   public:
    TrackingView();
    ~TrackingView() override;
    std::string kind() const override { return "HoverTracker"; }
    // Transparent: there is nothing of it to draw.
    bool drawsContent() const override { return false; }

    std::function<void(bool)> action;
    bool isInside = false;

    void viewDidMoveToWindow() override;
    void updateTrackingAreas() override;
    void viewWillMoveToWindow(ui::Window* newWindow) override;
    void mouseEntered(const ui::MouseEvent& e, const ui::TrackingArea& area) override;
    void mouseExited(const ui::MouseEvent& e, const ui::TrackingArea& area) override;
    ui::NativeView* hitTest(base::Point pointInSuperview) override;

    // Shared by every tracking view of the process (main thread only).
    static void installMonitors();
    static void scheduleRecompute();
    static void recompute();
    // How many recomputes went past the quick exit and decided every view:
    // a move away from the program's visible windows leaves it as it was.
    static std::uint64_t passes();

    // The part of the view the pointer can be over, in window space, and
    // whether the view or one of its superviews is hidden; kept while the
    // window's view geometry stays as it was.
    struct Placement {
      base::Rect rectInWindow;
      bool isHidden = false;
    };
    const Placement& placement();

   private:
    void addTrackingAreaIfNeeded();

    Placement placement_;
    const ui::Window* placedIn_ = nullptr;
    std::uint64_t placedAt_ = 0;  // the window's view geometry generation
  };

  // The representable's operations: the view is made once, with no action,
  // and every update hands it the tracker's latest action.
  static std::shared_ptr<TrackingView> makeNSView();
  void updateNSView(TrackingView& view) const;
  ui::View body() const;
};

// `view` with a hover tracker over exactly its frame.
ui::View onHoverTracked(ui::View view, std::function<void(bool)> action);

}  // namespace strandle
