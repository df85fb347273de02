#pragma once
// The Permissions pane: Accessibility and Screen Recording, each with its
// state and a button that asks for it (and opens its page in System
// Settings) or opens the page. While shown it reads both again once a
// second and tells the settings window whether one is missing, for the
// sidebar's warning. Main thread.

#include <functional>
#include <string>

#include "ui/color.h"
#include "ui/view.h"

namespace strandle {

class SettingsController;

// Private to the settings window (other windows have views of the same name).
namespace settings {

struct PermissionRow {
  std::string symbol;
  ui::Color color;
  std::string title;
  std::string detail;
  bool isGranted = false;
  std::function<void()> action{};

  ui::View body() const;
};

}  // namespace settings

struct PermissionsPane {
  static constexpr double kPollSeconds = 1;

  SettingsController* controller;
  // Told at every reading: true when a permission is missing.
  std::function<void(bool)> changed{};

  ui::View body() const;
};

}  // namespace strandle
