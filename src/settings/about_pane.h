#pragma once
// The About pane: the version, the update checks (when the bundle names an
// update feed), facts about the bar, the Dock and this Mac, the export of
// the log and the two-click reset of the appearance. It keeps whether
// updates are checked automatically and whether an export runs. Main thread.

#include <optional>
#include <string>

#include "base/time.h"
#include "stores/bar_look.h"
#include "ui/view.h"

namespace strandle {

class SettingsController;

// "15.4" or "15.4.1": the patch only when above 0.
std::string osVersionText(int major, int minor, int patch);
// "Not checked yet.", or "Last checked " and the time of the check as the
// Mac writes it relative to `now` ("yesterday", "5 minutes ago"), and ".".
std::string lastCheckText(std::optional<base::Date> lastCheck, base::Date now);
// The Dock's tile size as points ("72 pt"), or "Not set".
std::string dockIconSizeText(std::optional<float> tileSize);
// The settings line the exported log ends with: "Bar: island, clear glass,
// blur 4.5 pt, 72 pt tall, tools widgets settings".
std::string exportSettingsLine(const BarLook& look, std::optional<double> storedHeight);

struct AboutPane {
  SettingsController* controller;

  ui::View body() const;
  // Style, glass, blur, island shape and dot colours back to their first
  // values; the height, the tools and the Trash stay.
  static void resetAppearance(SettingsController& controller);
};

}  // namespace strandle
