#pragma once
// What a tip looks like: a light-bulb badge beside a column of the tip's
// title, its sentence and the note on turning tips off, on a rounded,
// translucent window-coloured background. The column is as wide as its
// widest line but at most 230 points; longer text wraps inside it.

#include "panelkit/bar_tip.h"
#include "ui/view.h"

namespace strandle {

// Lays out one child: as wide as the child would like up to `maxWidth`, and
// as tall as the child needs at that width, placed at the top leading corner.
// The size offered to the column itself is not used.
struct WrappedColumn {
  double maxWidth = 0;

  ui::View operator()(ui::View child) const;
};

struct TipView {
  static constexpr double kColumnWidth = 230;

  BarTip tip = BarTip::pinnedApps;

  ui::View body() const;
};

}  // namespace strandle
