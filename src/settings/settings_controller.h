#pragma once
// The settings window's controller, made on first use by the application
// controller. For now it offers what the bars call: closing the panel,
// toggling it open next to an anchor on a bar with the guard against
// reopening it with the click that just closed it, and whether it is open.

#include <optional>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/time.h"

namespace strandle {

class AppController;

class SettingsController {
 public:
  explicit SettingsController(AppController& app) : app_(app) {}
  SettingsController(const SettingsController&) = delete;
  SettingsController& operator=(const SettingsController&) = delete;

  // True while the settings panel is open.
  base::Observable<bool> isOpen{false};
  // When a click in one of the program's windows outside the panel closed it.
  std::optional<base::Date> closedByClick;
  // The rectangle (screen coordinates) the panel was last opened next to.
  base::Rect anchor;

  // Orders the panel out; nothing when it is not open.
  void close() { isOpen.set(false); }
  // Closes the panel when it is open; otherwise opens it next to `anchor`,
  // unless a click outside closed it less than 0.3 s ago.
  void toggle(base::Rect at) {
    if (isOpen.get()) return close();
    if (base::isLessThanAgo(closedByClick, base::Seconds(0.3))) return;
    anchor = at;
    isOpen.set(true);
  }

  AppController& app() const { return app_; }

 private:
  AppController& app_;
};

}  // namespace strandle
