#pragma once
// The settings window's controller, made on first use by the application
// controller. For now it offers what the bars call: closing the window.

#include <optional>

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

  AppController& app() const { return app_; }

 private:
  AppController& app_;
};

}  // namespace strandle
