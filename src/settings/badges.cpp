#include "settings/badges.h"

#include "settings/kit_style.h"

namespace strandle {

using namespace ui;

View ValueBadge::body() const {
  // Monospaced digits keep the width steady while the number of digits
  // does; inside an animated change (a reset) the changed digits roll.
  return Text(text)
      .contentTransition(ContentTransition::numericText())
      .font(Font::system(11, FontWeight::medium).monospacedDigit())
      .foregroundStyle(kit::primary(kit::kSecondaryText))
      .lineLimit(1)
      .fixedSize()
      .padding(EdgeInsets::horizontal(7))
      .frame(std::nullopt, 20)
      .background(Capsule().fill(kit::primary(0.07)));
}

View StatusPill::body() const {
  return HStack({.spacing = 5},
                {Circle().fill(color).frame(6, 6),
                 Text(text).font(Font::system(11, FontWeight::medium)).foregroundStyle(color)})
      .fixedSize()
      .padding(EdgeInsets::horizontal(8))
      .frame(std::nullopt, 20)
      .background(Capsule().fill(color.opacity(0.12)))
      .allowsHitTesting(false);
}

}  // namespace strandle
