/*
 * Moves one panel between open and closed through the owner's state: `opens` raises the flag,
 * `installMonitors` starts the watch for outside clicks, and `close` undoes both. Closes that
 * begin here go through the owner's `wiring_.close`. The callbacks hold weak pointers, so one that
 * arrives after the toggle is gone does nothing.
 */
#include "panelkit/panel_toggle.h"

#include <utility>

#include "base/dispatch.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"

namespace strandle {

PanelToggle::PanelToggle(State state, Wiring wiring) : state_(state), wiring_(std::move(wiring)) {}

PanelToggle::~PanelToggle() {
  closer_.remove();
}

bool PanelToggle::opens(base::Rect at) {
  if (state_.isOpen.get()) {
    if (wiring_.close) wiring_.close();
    return false;
  }
  // The click on the tile that has just closed the panel must not reopen it.
  if (OutsideClickCloser::holdsBack(state_.closedByClick)) return false;
  state_.anchor = at;
  state_.isOpen.set(true);
  return true;
}

bool PanelToggle::close() {
  if (!state_.isOpen.get()) return false;
  // The flag drops before the panel is ordered out, so a `close` re-entered from there returns
  // false at once.
  state_.isOpen.set(false);
  if (panel_) panel_->orderOut();
  closer_.remove();
  return true;
}

FloatingPanel& PanelToggle::panel() {
  if (!panel_) {
    // `close` only orders the panel out, so later openings reuse this one and its handler.
    panel_ = base::MainThreadUnique<FloatingPanel>(wiring_.make().release());
    // A panel whose tile went with its screen closes.
    panel_->onScreenLost = [weak = weak_.weak()] {
      if (PanelToggle* self = weak.get(); self && self->wiring_.close) self->wiring_.close();
    };
  }
  return *panel_;
}

bool PanelToggle::isIn(const platform::Event& event) const {
  return OutsideClickCloser::isIn(panel_.get(), event);
}

void PanelToggle::installMonitors() {
  if (!platform::Platform::isInstalled()) return;
  const auto weak = weak_.weak();
  closer_.install({// A click in another application closes the panel without arming the guard.
                   [weak] {
                     base::performOnMainThread([weak] {
                       if (PanelToggle* self = weak.get(); self && self->wiring_.close)
                         self->wiring_.close();
                     });
                   },
                   [weak](const platform::Event& e) {
                     PanelToggle* self = weak.get();
                     if (!self || self->isIn(e)) return;
                     if (self->wiring_.keepsOpen && self->wiring_.keepsOpen(e)) return;
                     // A toggle from this same click, say 0.1 s later, falls within the 0.3 s
                     // guard, and `opens` returns false.
                     self->state_.closedByClick = base::Date::now();
                     if (self->wiring_.close) self->wiring_.close();
                   }});
}

}  // namespace strandle
