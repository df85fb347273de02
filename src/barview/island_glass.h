#pragma once
// The island's glass on macOS 26 and later: one `BarGlass` brought into the
// bar's declarative tree as the island's background. The glass is made once
// per place in the tree, lets every click through to the views beneath it,
// and is updated in place when the look's glass kind, blur or the island's
// roundness changes; the blur is re-applied only when the kind or the radius
// changes.

#include <optional>

#include "stores/bar_look.h"
#include "ui/view.h"

namespace strandle {

class BarGlass;

struct IslandGlass {
  GlassKind kind = GlassKind::clear;
  // Points; none gives the glass back its own radius.
  std::optional<double> blur;
  double cornerRadius = 0;

  // A new glass that passes clicks.
  static std::shared_ptr<BarGlass> make();
  // Brings `glass` in step with this value.
  void update(BarGlass& glass) const;

  ui::View body() const;
};

}  // namespace strandle
