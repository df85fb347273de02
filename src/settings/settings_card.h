#pragma once
// A titled group of rows, the unit every settings pane is built from: an
// optional title above a rounded card whose rows are separated by hairlines
// (none above the first row), and an optional footer under it that wraps.
// A value built inline by the panes. Main thread.

#include <optional>
#include <string>
#include <vector>

#include "ui/view.h"

namespace strandle {

struct SettingsCard {
  std::optional<std::string> title{};
  std::optional<std::string> footer{};
  // The card's rows, top to bottom; empty views take no row.
  std::vector<ui::View> rows{};

  ui::View body() const;
};

}  // namespace strandle
