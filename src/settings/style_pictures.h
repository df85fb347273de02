#pragma once
// The pictures of the Appearance pane's option cards, drawn on the same
// desktop background and glass as the live preview: `StylePicture` shows a
// bar along the bottom of the desktop or an island above it, in the chosen
// glass; `GlassSample` shows a row of icons with a strip of glass of the
// given kind and blur laid over their lower part. Values; no state.

#include <vector>

#include "stores/bar_look.h"
#include "ui/bitmap.h"
#include "ui/view.h"

namespace strandle {

struct StylePicture {
  bool isIsland = false;
  GlassKind glass = GlassKind::clear;

  ui::View body() const;
};

struct GlassSample {
  GlassKind kind = GlassKind::clear;
  // The look's blur; the strip is drawn at 0.6 of it.
  double blur = 4.5;
  std::vector<ui::Bitmap> icons{};

  double stripBlur() const { return blur * 0.6; }
  ui::View body() const;
};

}  // namespace strandle
