#pragma once
// The left column of the settings window: the application's mark, name and
// version; the seven panes as rows in four groups (a 10 pt gap between
// groups), the selected one highlighted and the Permissions row flagged
// while a permission is missing; and at the bottom a row that quits the
// program. Rows highlight faintly under the pointer (from the hover
// tracker). Also `AppMark`, the application icon at a given visible size.
// Values built by the settings root view. Main thread.

#include <array>
#include <functional>
#include <vector>

#include "settings/settings_pane.h"
#include "ui/view.h"

namespace strandle {

struct SettingsSidebar {
  static const std::array<std::vector<SettingsPane>, 4>& groups();

  SettingsPane selection;
  std::function<void(SettingsPane)> select;
  bool isMissingPermission = false;

  ui::View body() const;
};

struct SidebarRow {
  SettingsPane pane;
  bool isSelected = false;
  bool hasWarning = false;
  std::function<void()> select;

  // The opacity of the row's background: 0.1 selected, else 0.05 hovered, else 0.
  static double backgroundOpacity(bool isSelected, bool isHovered);
  ui::View body() const;
};

struct QuitRow {
  ui::View body() const;
};

// The application icon, its artwork filling a `size` square (the icon's
// transparent margin reaches beyond it).
struct AppMark {
  double size = 30;
  ui::View body() const;
};

}  // namespace strandle
