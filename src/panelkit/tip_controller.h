#pragma once
// The bar's one-time tips. When the pointer rests 0.3 s on one of four parts
// of the bar (the pinned apps, the background apps, the favourites, the
// tools) with no mouse button held, a tip panel fades in beside that part:
// beside the bar's island when the bar is drawn as one, else beside the
// preview floating above the hovered tile, else above the tile. Every tip
// shown is counted ("tipsShown"); the hundredth turns the tips off
// ("showsTips"), until the settings turn them on again.
//
// The bar view reports the tools and each bar's island; the previews report
// app tiles and labels, the frame of their preview (`label`, then
// placeShownTip()) and call dismiss() when they fold away. Everything runs on
// the main thread. Made with make(): the delay of an armed tip holds the
// controller until it ends, so the controller's last reference may go away
// in a task; its destruction is then moved to the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/task.h"
#include "panelkit/bar_tip.h"

namespace strandle {

class TipPanel;

class TipController : public std::enable_shared_from_this<TipController> {
 public:
  // Tips shown after which they turn themselves off.
  static constexpr int kLimit = 100;
  // How long the pointer rests on a part before its tip shows.
  static constexpr double kDelay = 0.3;
  // Space between a tip and what it stands beside or above.
  static constexpr double kSpacing = 10;

  // The island of one bar drawn as an island, both in screen coordinates.
  struct Island {
    base::Rect bar;
    base::Rect island;
    friend bool operator==(const Island&, const Island&) = default;
  };

  // Reads "showsTips" and "tipsShown" from the standard user defaults, where
  // both are stored again on every set.
  TipController();
  ~TipController();
  // A controller whose destruction runs on the main thread wherever its last
  // reference goes.
  static std::shared_ptr<TipController> make();
  TipController(const TipController&) = delete;
  TipController& operator=(const TipController&) = delete;

  // Tips are enabled; stored under "showsTips" on every set.
  base::Observable<bool> isOn;
  // Tips shown so far, a system integer; stored under "tipsShown" on every
  // set.
  base::Observable<std::int64_t> shownCount;

  // The pointer is now on the part `tip` of a bar, whose element (a tile or
  // the tools group) has the screen frame `frame`; on no part when absent.
  void pointerEntered(std::optional<BarTip> tip, base::Rect frame);
  // No tip is wanted now: hides the shown one and forgets the armed one.
  void dismiss();
  // Records the island (screen frame) of the bar with frame `bar`, or
  // forgets it when none is given, and moves a shown tip to match.
  void setIsland(std::optional<base::Rect> island, base::Rect bar);
  // Moves the shown tip to where it belongs now; nothing when none is shown.
  void placeShownTip();
  // The panel's frame for `tip` with content of `size`.
  base::Rect panelFrame(BarTip tip, base::Size size) const;

  // The one tip panel, made on first use.
  TipPanel& panel();
  bool hasPanel() const { return panel_ != nullptr; }

  // The tip on screen now.
  std::optional<BarTip> shown;
  // The tip armed and waiting for its delay.
  std::optional<BarTip> waiting;
  // The delay of `waiting`.
  std::optional<base::TaskHandle<void>> pending;
  // The screen frame of the element the pointer last entered; zero at start.
  base::Rect anchor{};
  // The screen frame of the preview shown above the hovered tile, if any;
  // the previews keep it.
  std::optional<base::Rect> label;
  // At most one per bar frame.
  std::vector<Island> islands;

 private:
  // Waits out the delay of an armed tip, then shows it; `held` keeps a
  // shared controller until then.
  static base::Task<void> showAfterDelay(std::shared_ptr<TipController> held,
                                         TipController* controller, BarTip tip);
  void show(BarTip tip);
  std::optional<base::Rect> island(const base::Rect& containing) const;

  std::unique_ptr<TipPanel> panel_;
};

}  // namespace strandle
