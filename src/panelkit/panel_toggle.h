#pragma once
// The opening and closing that every tool panel shares: a toggle that closes
// the open panel or opens it above a tile rectangle (unless a click outside
// has just closed it), the floating panel made on first use and closed when
// its tile's screen goes, and, while open, the two monitors that close it on
// a click outside: any click in another application, and a click in one of
// the program's own windows other than the panel (recorded in
// `closedByClick`, so that the toggle the same click delivers to the tile
// does not open it again), unless the owner says that window leaves it open.
//
// The owner keeps the state its callers read (`isOpen`, `closedByClick`,
// `anchor`) and hands references to it; it owns the toggle (declared after
// that state), shows the panel itself once the toggle opened it, and does
// its own work around closing in its own `close`, which calls this one's:
//
//   void Tool::toggle(base::Rect at) {
//     if (toggle_.opens(at)) toggle_.panel().present(at);
//   }
//
// Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "base/geometry.h"
#include "base/main_thread_release.h"
#include "base/observable.h"
#include "base/time.h"
#include "base/weak.h"
#include "panelkit/outside_click_closer.h"

namespace strandle {

class FloatingPanel;

class PanelToggle {
 public:
  // The owner's state, which the toggle reads and writes.
  struct State {
    base::Observable<bool>& isOpen;
    std::optional<base::Date>& closedByClick;
    base::Rect& anchor;
  };
  struct Wiring {
    // Makes the panel, on first use.
    std::function<std::unique_ptr<FloatingPanel>()> make;
    // The owner's close: run for a click outside, a lost screen and a
    // toggle of the open panel.
    std::function<void()> close;
    // Whether a mouse-down in one of the program's own windows (not the
    // panel) leaves the panel open; none: every such click closes it.
    std::function<bool(const platform::Event&)> keepsOpen{};
  };

  PanelToggle(State state, Wiring wiring);
  ~PanelToggle();
  PanelToggle(const PanelToggle&) = delete;
  PanelToggle& operator=(const PanelToggle&) = delete;

  // Closes the open panel (through the owner's close); otherwise, unless a
  // click outside closed it less than 0.3 s ago, records `at` as the
  // anchor and sets the flag. True when it opened: the owner then shows the
  // panel and installs the monitors, in the order its opening takes.
  bool opens(base::Rect at);
  // Adds the two mouse-down monitors that close the panel on a click
  // outside it.
  void installMonitors();
  // Puts the flag down, hides the panel and removes the monitors; false
  // (and nothing done) when it was closed.
  bool close();

  FloatingPanel& panel();
  FloatingPanel* panelIfMade() const { return panel_.get(); }
  // Whether `event` landed in the panel (never before it is made).
  bool isIn(const platform::Event& event) const;
  std::size_t monitorCount() const { return closer_.count(); }

 private:
  State state_;
  Wiring wiring_;
  // Released on the main thread, wherever the toggle goes.
  base::MainThreadUnique<FloatingPanel> panel_;
  OutsideClickCloser closer_;
  base::WeakPtrFactory<PanelToggle> weak_{this};
};

}  // namespace strandle
