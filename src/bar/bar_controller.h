#pragma once
// The program's bars: one borderless bar panel for every screen the system
// lists, laid along the bottom edge of that screen and holding the bar's
// declarative view. The controller measures which screens have a Dock strip,
// builds the bars again when the number of screens changes and moves them
// when only the frames or the height change, keeps their panels in a Space of
// their own, chooses the Dock warning the bars show when no screen has a
// strip, re-applies the look, and takes every bar down for the system-Dock
// mode. It also decides which bars are on screen (wanted and not covered, or
// revealed at the bottom edge), slides them down and up, follows the system
// Dock's own slides and reveals a covered bar when the pointer reaches the
// bottom edge. Main thread only; it lives for the rest of the process. The
// application controller shares it with the pending hide of a revealed bar,
// which holds it until the hide is done; it is released on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/dispatch.h"
#include "base/geometry.h"
#include "base/observable.h"
#include "base/task.h"
#include "base/time.h"
#include "base/weak.h"
#include "platform/events.h"
#include "system/full_screen_state.h"
#include "system/space_switch_log.h"

namespace platform {
struct Screen;
}

namespace ui {
class Layer;
}

namespace strandle {

struct BarServices;
class BarBackground;
class BarHostingView;
class BarPanel;
class DockSlideWatcher;
class DockStore;
class IconBouncer;
struct SpaceMap;
struct SpaceSwipeEvent;

class BarController : public std::enable_shared_from_this<BarController> {
 public:
  // What lies over a bar's screen.
  enum class Cover { none, space, window };
  // How a bar slides: quick 0.22 s, along with the Dock 0.35 s.
  enum class Motion { quick, dock };
  static constexpr double kQuickDuration = 0.22;
  static constexpr double kDockDuration = 0.35;
  static constexpr double kRevealHideDelay = 0.25;

  // One bar per screen.
  struct Bar {
    std::shared_ptr<BarPanel> panel;
    std::shared_ptr<BarHostingView> hosting;
    std::shared_ptr<BarBackground> background;
    std::shared_ptr<IconBouncer> bouncer;
    base::Rect screen;  // the frame of the screen the bar was built or moved for
    std::uint32_t display = 0;
  };
  // A panel's identity: comparable, not owning.
  using PanelID = const BarPanel*;
  struct ScreenStamp {
    base::Rect screen;
    base::Date date;
  };
  struct Expectation {
    base::Rect screen;
    Cover cover = Cover::none;
    base::Date since, until;
  };
  // One bar moved by a trackpad Space swipe.
  struct SwipePart {
    PanelID id = nullptr;
    std::uint32_t display = 0;
    base::Rect screen;
    std::uint64_t space = 0;
    double start = 0, rest = 0;
    std::optional<double> left, right;
  };
  // What the state dump shows of a bar.
  struct BarSummary {
    std::uint32_t display = 0;
    base::Rect frame;
    bool visible = false;
    std::optional<std::string> warning;
  };

  BarController(DockStore& store, const BarServices& services);
  ~BarController();
  BarController(const BarController&) = delete;
  BarController& operator=(const BarController&) = delete;

  // --- Bars per screen ---
  void rebuild();
  Bar makeBar(const platform::Screen& screen, const base::Rect& frame,
              const std::optional<std::string>& warning);
  Bar moveBar(const Bar& bar, const platform::Screen& screen,
              const std::optional<std::string>& warning);
  void hideAll();
  void applyLook();
  void keepBarsInOwnSpace();
  std::optional<std::string> dockWarning() const;
  // "display 2", or "a screen at 1440, -900" when no screen matches.
  std::string label(const base::Rect& screen) const;
  std::vector<SpaceSwitchLog::BarState> barStates() const;
  void screensChanged();
  void spaceChanged();
  // The bar frame of a screen: its left and bottom edges, its width and
  // `height`, held to 0...the screen's height.
  base::Rect barFrame(const base::Rect& screen) const;
  // Each bar's display, frame, whether it is on screen, and its warning.
  std::vector<BarSummary> summary() const;

  // --- Visibility and slides ---
  bool wanted(const Bar& bar) const;
  Cover cover(const Bar& bar) const;
  void updateVisibility();
  void setShown(const Bar& bar, bool show, Motion motion);
  void slide(const Bar& bar, bool show, Motion motion);
  void dismissPanels();
  void updateEdgeMonitor();
  void dockSlid(bool down, std::uint32_t display);
  bool isCovered(PanelID id) const;
  void setDrop(const Bar& bar, double drop);
  // Holds the model's window reads for `seconds`; only the newest hold releases.
  void holdWindowReads(double seconds);

  // --- Reveal at the bottom edge ---
  // The edge monitor's handler.
  void revealAtEdge();

  // --- Trackpad Space swipes (bar_swipes.cpp) ---
  // The swipe tap's handler: bars follow the fingers while the bars are up.
  void handleSwipe(const SpaceSwipeEvent& event);
  void swipeBegan(const std::optional<SpaceMap>& map);
  void swipeChanged(double progress);
  void swipeEnded(bool cancelled, double progress, double velocity);
  static constexpr double kSwipeTimeout = 4.0;
  static constexpr double kSwipeFollow = 0.76;

  // --- Full screen: the reports of the model and the watcher (bar_full_screen.cpp) ---
  void fullScreenChanged(const FullScreenState& state);
  void frontWindowFills(const base::Rect& screen);
  void frontWindowShrinks(const base::Rect& screen);
  void reconcileFullScreen(const SpaceMap& map);

  // --- Fields ---
  std::vector<Bar> bars;
  double height = 64;
  bool isShown = false;
  std::optional<std::string> warning;
  std::vector<base::Rect> bandScreens;
  FullScreenState fullScreen;
  std::map<PanelID, Cover> lastCover;
  std::vector<ScreenStamp> enteringFullScreen;
  std::vector<ScreenStamp> leavingFullScreen;
  std::vector<ScreenStamp> windowCoverStart;
  std::vector<Expectation> expected;
  std::set<PanelID> revealed;
  std::unique_ptr<platform::EventMonitor> edgeMonitor;
  std::optional<base::TaskHandle<void>> pendingHide;
  bool isSwiping = false;
  std::vector<SwipePart> swipeParts;
  base::Date swipeEnd{-63114076800.0};  // the distant past
  int swipeCount = 0;
  std::optional<base::DispatchWorkItem> swipeTimeout;
  std::shared_ptr<const SpaceMap> swipeSpaces;
  struct SwipeStart {
    std::uint64_t shown = 0, start = 0;
  };
  std::map<std::uint32_t, SwipeStart> swipeStarts;
  struct PendingSwipe {
    std::uint64_t shown = 0, target = 0;
    base::Date until;
  };
  std::map<std::uint32_t, PendingSwipe> pendingSwipes;
  int holdCount = 0;
  std::unique_ptr<DockSlideWatcher> dockSlides;
  std::optional<std::uint64_t> stillSpace;

  static const char* name(Cover cover);
  static const char* name(Motion motion);
  static double duration(Motion motion);
  // Two screen rectangles are the same screen when their left and bottom
  // edges, widths and heights each differ by at most 1 pt.
  static bool sameScreen(const base::Rect& a, const base::Rect& b);
  // The pointer is on `screen` and at most `within` pt above its bottom edge.
  // The lower bound matters where another screen stands below this one.
  static bool atBottomEdge(const base::Rect& screen, base::Point p, double within);

 private:
  void closeBar(const Bar& bar);
  void returnBarsToOwnSpace();
  // The end of a slide; it needs nothing of the controller, which the
  // slide's completion does not hold.
  static void slideDone(const std::shared_ptr<BarPanel>& panel, int count, const Bar& bar,
                        bool show, const std::shared_ptr<ui::Layer>& layer);
  void releaseWindowReads(int count);
  void checkSwipeOutcome(int count, std::vector<SwipePart> parts, bool expectSwitch);
  void rerunVisibility(double delay);
  const Bar* bar(PanelID id) const;
  // The pending hide; it holds the controller until it ends.
  static base::Task<void> hideAfterLeaving(std::shared_ptr<BarController> self, PanelID id);

  // Held strongly: the pending hide may keep the controller past the shell.
  std::shared_ptr<DockStore> store_;
  const BarServices& services_;
  base::Subscription screensObserver_;
  base::Subscription workspaceObserver_;
  base::WeakPtrFactory<BarController> weakFactory_{this};
};

}  // namespace strandle
