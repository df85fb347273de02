#pragma once
// The build-folder cleaner's panel controller. It owns the DerivedData model
// and decides when it is loaded: at once when the automatic clean-up of
// leftovers is on (so that they go shortly after start), otherwise at the
// first opening, and again at an opening when the last load started more
// than 60 s before. It opens the floating panel above the bar's tool tile,
// closes it on a mouse-down outside (a global and a local monitor while it is
// open) and when the screen of its tile goes, and keeps the guard against
// reopening it with the click that just closed it. Made once by the application controller; main
// thread only.

#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"
#include "buildfolders/derived_data.h"
#include "panelkit/panel_toggle.h"

namespace strandle {

class FloatingPanel;

class XcodePanel {
 public:
  XcodePanel();
  ~XcodePanel();
  XcodePanel(const XcodePanel&) = delete;
  XcodePanel& operator=(const XcodePanel&) = delete;

  // True while the DerivedData panel is open.
  base::Observable<bool> isOpen{false};
  // When a click in one of the program's windows outside the panel closed it.
  std::optional<base::Date> closedByClick;
  // The rectangle (screen coordinates) the panel was last opened above.
  base::Rect anchor;

  // Closes the panel when it is open; otherwise opens it above `anchor`,
  // unless a click outside closed it less than 0.3 s ago, and reloads the
  // model when its data is more than 60 s old.
  void toggle(base::Rect anchor);
  // Closes the panel and drops the monitors; nothing when it is closed.
  void close();

  DerivedData& derivedData() { return *derivedData_; }
  // The panel, made on first use and kept.
  FloatingPanel& panel() { return toggle_.panel(); }
  // The number of mouse-down monitors held (two while open, unless refused).
  std::size_t monitorCount() const { return toggle_.monitorCount(); }

  // The local monitor's decision for a mouse-down in one of the program's
  // windows: true when it closes the panel (anything but the panel itself
  // and a pop-up menu).
  bool closesOnLocalMouseDown(const platform::Event& event) const;

 private:
  // The model outlives the panel, whose view holds it by a plain pointer.
  std::unique_ptr<DerivedData> derivedData_;
  PanelToggle toggle_;
};

}  // namespace strandle
