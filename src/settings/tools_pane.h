#pragma once
// The Tools pane: every small tool with a switch that puts it on the bar or
// takes it off (Settings always stays), and, while their tool is on the
// bar, the cards of the keep-awake tool (the battery floor, stepped within
// the range the keep-awake model accepts, and whether the lid-closed grant
// is in place), the clipboard history (its size and a two-click clear) and
// the build-folder cleaner (its own clean-up of leftovers, and where the
// folder is). Every setting lives in the other tools' models. Main thread.

#include <cstdint>
#include <string>

#include "stores/bar_mode.h"
#include "ui/view.h"

namespace strandle {

class SettingsController;
class KeepAwake;

// The title, caption and symbol of a tool's row.
struct ToolInfo {
  const char* symbol;
  const char* title;
  const char* caption;
};
ToolInfo toolInfo(BarTool tool);

// "12 items kept, newest first, up to 200. …"
std::string historyCaption(std::size_t count);

struct ToolsPane {
  SettingsController* controller;

  ui::View body() const;
  // The switch of a tool's row: off also stops both keep-awake modes for
  // the keep-awake tool; Settings never changes.
  static void toggle(SettingsController& controller, BarTool tool);
};

}  // namespace strandle
