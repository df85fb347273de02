#pragma once
// The one controller of the settings panel, made on first use by the
// application controller and kept for the life of the process. It builds the
// large floating panel with the settings root view on the first opening and
// keeps it (hiding it never resets the view's state), shows it 8 points above
// the anchor it is toggled at, and closes it on a second toggle, on request,
// on a click in another application and on a click in any of the program's
// own windows other than the panel itself (such a click is recorded, so that
// the toggle the same click then delivers to the settings tile does not open
// it again within 0.3 s); clicks in the colour panel and in open and save
// panels leave it open. `isOpen` tells the bars and the root view's
// refresh. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"
#include "base/weak.h"
#include "panelkit/panel_toggle.h"
#include "settings/settings_services.h"

namespace strandle {

class FloatingPanel;

class SettingsController {
 public:
  explicit SettingsController(SettingsServices services);
  ~SettingsController();
  SettingsController(const SettingsController&) = delete;
  SettingsController& operator=(const SettingsController&) = delete;

  // True from an opening toggle until the next close; observers hear each change once.
  base::Observable<bool> isOpen{false};
  // When a click in one of the program's windows outside the panel last closed it.
  std::optional<base::Date> closedByClick;
  // The rectangle (screen coordinates) the panel was last opened above.
  base::Rect anchor;
  // Whether a window (by number) is the colour panel or an open or save
  // panel that the user works in over the settings: clicks there leave the
  // settings open.
  static bool isPickerWindow(int windowNumber);

  // Closes the panel when it is open; otherwise opens it above `at`, unless
  // a click outside closed it less than 0.3 s ago.
  void toggle(base::Rect at);
  // Hides the panel; nothing when it is closed.
  void close();

  const SettingsServices& services() const { return services_; }
  // The panel, once it has been opened; absent before.
  FloatingPanel* panelIfMade() const { return toggle_.panelIfMade(); }
  std::size_t monitorCount() const { return toggle_.monitorCount(); }

 private:
  SettingsServices services_;
  PanelToggle toggle_;
};

}  // namespace strandle
