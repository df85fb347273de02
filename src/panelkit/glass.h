#pragma once
// The glass look of small controls in the tool panels and the previews: on
// macOS 26 and later the system's regular glass, before it the regular
// material, each in the shape the control passes. The choice is made each
// time a view is built, by the one version test for 26.0.
//
//   glassSurface(card, ui::Shape::roundedRectangle(16));
//   pillBackground(label.padding(6), isHovered);   // hover fill, capsule hit area
//   GlassGroup{row}.body();                        // groups the glass of a row
//
// Plain functions over view values; they keep no state (a control keeps its
// own hover state). Main thread, like every view.

#include <memory>

#include "ui/effect_views.h"
#include "ui/native_view.h"
#include "ui/shape.h"
#include "ui/view.h"

namespace strandle {

// Whether glass is drawn: macOS 26 or later.
bool drawsGlass();

// The tint of the regular material in each appearance.
ui::DynamicColor regularMaterialColor();

// The background of a floating panel around `content`: the glass when
// `glass`, else the popover material behind the window, rounded to
// `materialCornerRadius` with `content` filling it.
std::shared_ptr<ui::NativeView> panelBackground(std::shared_ptr<ui::NativeView> content, bool glass,
                                                double materialCornerRadius);

// `view` with the system's glass of `style` filling `shape` behind it. Only
// on macOS 26 and later: each caller chooses what stands in before.
ui::View glassEffect(ui::View view, ui::GlassEffectView::Style style, ui::Shape shape);

// `view` with the regular glass (26 and later) or the regular material
// (before) filling `shape` behind it.
ui::View glassSurface(ui::View view, ui::Shape shape);

// `view` as a pill: a faint continuous capsule behind it that shows only while
// `isHovered`, the capsule as its hit area, and the glass surface in it.
ui::View pillBackground(ui::View view, bool isHovered);

// Groups the glass effects of its content on macOS 26 and later; before, it
// is its content, unchanged.
struct GlassGroup {
  ui::View content;

  ui::View body() const;
};

}  // namespace strandle
