/*
 * Draws a gradient square, a thin light border and a centred white symbol, all scaled from one
 * size.
 */
#include "settings/symbol_tile.h"

namespace strandle {

ui::LinearGradient standardGradient(const ui::Color& color) {
  return {{{ui::mix(color, ui::Color::white(), 0.2), 0}, {color, 1}},
          ui::UnitPoint::top(),
          ui::UnitPoint::bottom()};
}

ui::View SymbolTile::body() const {
  using namespace ui;
  // Fill and border share this outline, so their corners match; size 20 gives radius 5.6 and a
  // 10.4 symbol.
  const Shape outline = Shape::roundedRectangle(cornerRadius());
  return ZStack({ShapeView(outline).fill(standardGradient(color)),
                 ShapeView(outline).strokeBorder(Color::white().opacity(0.18), 0.5),
                 SymbolImage(symbol)
                     .font(Font::system(symbolSize(), FontWeight::semibold))
                     .foregroundStyle(Color::white())})
      .frame(size, size);
}

}  // namespace strandle
