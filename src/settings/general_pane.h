#pragma once
// The General pane: a header that says the bar is in use and counts the
// pinned apps, the running apps and the displays, and four cards with the
// switches that concern the program as a whole (start at login, previews of
// apps with one window, tips) and the way back to the system Dock. It owns
// no model: its two switches' states start afresh each time the pane is made
// (from the login item's status and "previewsSingleWindows"). Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/view.h"

namespace strandle {

class DockStore;
class SettingsController;

// The number of distinct apps running: those with windows in any group and
// those in the background, each counted once.
int runningAppCount(const DockStore& store);

// The tips row's caption for the tips controller's state.
std::string tipsCaption(bool isOn, std::int64_t shownCount);

struct StatTile {
  long long value = 0;
  std::string label;
  std::string symbol;

  ui::View body() const;
};

struct GeneralPane {
  // The tips controller turns itself off after this many tips.
  static constexpr int kTipsLimit = 100;

  SettingsController* controller;

  ui::View body() const;
};

}  // namespace strandle
