#pragma once
// The settings window's controller, made on first use by the application
// controller. For now it offers what the bars call: closing the window, and
// toggling it open above an anchor on a bar.

#include <optional>

#include "base/geometry.h"
#include "base/time.h"

namespace strandle {

class AppController;

class SettingsController {
 public:
  explicit SettingsController(AppController& app) : app_(app) {}
  SettingsController(const SettingsController&) = delete;
  SettingsController& operator=(const SettingsController&) = delete;

  bool isOpen = false;
  std::optional<base::Date> closedByClick;

  // Marks the window closed and orders it out; nothing when it is not open.
  void close() { isOpen = false; }
  // Opens the window above `anchor` (screen coordinates), or closes it when
  // it is open.
  void toggle(base::Rect anchor) {
    isOpen = !isOpen;
    if (isOpen) this->anchor = anchor;
  }
  // The rectangle the window was last opened above.
  base::Rect anchor;

  AppController& app() const { return app_; }

 private:
  AppController& app_;
};

}  // namespace strandle
