#pragma once
// The keep-awake tool's controller: it owns the keep-awake model and the
// screen-saver starter (made in that order, so that the modes are restored
// and the screen saver followed before the panel is ever opened) and opens
// and closes the tool's floating panel above the bar's tool button. The
// panel is made on first use and kept; while it is open two mouse-down
// monitors close it on a click outside, and a click in one of the program's
// own windows that closed it cannot reopen it within 0.3 s. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"
#include "base/weak.h"
#include "panelkit/panel_toggle.h"
#include "tools/keep_awake.h"
#include "tools/screen_saver.h"
#include "ui/color.h"

namespace strandle {

class FloatingPanel;

class KeepAwakePanel {
 public:
  static constexpr base::Seconds kReopenGuard = OutsideClickCloser::kReopenGuard;

  KeepAwakePanel();
  ~KeepAwakePanel();
  KeepAwakePanel(const KeepAwakePanel&) = delete;
  KeepAwakePanel& operator=(const KeepAwakePanel&) = delete;

  KeepAwake& keepAwake() { return keepAwake_; }
  ScreenSaver& screenSaver() { return screenSaver_; }

  // True while the panel is on screen.
  base::Observable<bool> isOpen{false};
  // The tool's accent: the system's, unless the bar sets it (to its
  // running-dot colour, before each toggle). The panel's content is given
  // it when the panel is made and keeps it.
  ui::Color tint = ui::Color::accent();
  // When a click in one of the program's windows outside the panel closed it.
  std::optional<base::Date> closedByClick;
  // The rectangle (screen coordinates) the panel was last opened above.
  base::Rect anchor;

  // Closes the panel when it is open; otherwise opens it above `anchor`,
  // unless a click outside closed it less than 0.3 s ago.
  void toggle(base::Rect anchor);
  void close();

  // The panel, made on first use.
  FloatingPanel& panel() { return toggle_.panel(); }
  bool hasMonitors() const { return toggle_.monitorCount() > 0; }

 private:
  KeepAwake keepAwake_;
  ScreenSaver screenSaver_;
  PanelToggle toggle_;
};

}  // namespace strandle
