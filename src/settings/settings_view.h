#pragma once
// The root view of the settings panel: a fixed 700 × 560 layout of the
// sidebar on the left and, on the right, the header of the selected pane over
// the pane's content in a scroll view. It keeps the only state the settings
// window has of its own: the selected pane (remembered under "settingsPane"
// when the user selects one), the bar height under edit and whether a
// permission is missing. Every opening and closing of the panel refreshes
// the last two. Made once by the settings controller, which outlives it.
// Main thread.

#include "settings/settings_pane.h"
#include "ui/view.h"

namespace strandle {

class SettingsController;

struct SettingsViewState {
  SettingsPane pane = SettingsPane::general;
  double height = 64;
  bool isMissingPermission = false;
};

// True when the process is not trusted for Accessibility, otherwise when
// screen capture is not allowed.
bool isPermissionMissing();

struct SettingsView {
  static constexpr double kWidth = 700;
  static constexpr double kHeight = 560;

  SettingsController* controller;

  ui::View body() const;
};

// The title, symbol and summary of a pane over its content.
struct PaneHeader {
  SettingsPane pane;
  ui::View accessory{};

  ui::View body() const;
};

}  // namespace strandle
