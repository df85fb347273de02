/*
 * Builds the settings window's capsule buttons on top of the platform button. The style's closure
 * gets the label and the pressed flag from the button, adds a hover flag of its own and asks
 * `colors`, a function without state, for the two colours. `pillButton` then ties title, action
 * and style together.
 */
#include "settings/pill_button_style.h"

#include "panelkit/hover_tracking.h"
#include "settings/kit_style.h"

namespace strandle {

using namespace ui;

PillButtonStyle::Colors PillButtonStyle::colors(Kind kind, bool isHovered, bool isPressed) {
  // Neutral pills grow stronger in steps, and pressed wins: hovered and pressed together give
  // 0.16. Filled pills take no notice of hover.
  const double neutral = isPressed ? 0.16 : isHovered ? 0.12 : 0.08;
  const double solid = isPressed ? 0.8 : 1;
  switch (kind) {
    case Kind::normal:
      return {kit::kPrimary, kit::primary(neutral)};
    case Kind::prominent:
      return {DynamicColor::same(Color::white()), DynamicColor::same(kit::kAccent.opacity(solid))};
    case Kind::destructive:
      return {DynamicColor::same(Color::red()), kit::primary(neutral)};
    case Kind::confirm:
      return {DynamicColor::same(Color::white()), DynamicColor::same(Color::red().opacity(solid))};
  }
  // Reached only by a value outside the enum, which is drawn like `normal`.
  return {kit::kPrimary, kit::primary(neutral)};
}

ButtonStyle PillButtonStyle::style() const {
  const Kind k = kind;
  return [k](View label, bool isPressed) {
    return WithState<bool>(false, [k, label, isPressed](State<bool> hovered) {
      const Colors c = colors(k, *hovered, isPressed);
      View pill = label.font(Font::system(12, FontWeight::medium))
                      .foregroundStyle(c.label)
                      .lineLimit(1)
                      .fixedSize()
                      .padding(EdgeInsets::horizontal(11))
                      .frame(std::nullopt, 26)
                      .background(Capsule().fill(c.capsule))
                      .contentShape(Shape::capsule());
      // Whether the button is enabled is known from the environment it ends up in, so the dimming
      // is decided there.
      pill = EnvironmentReader([pill](const EnvironmentValues& env) {
        return pill.opacity(env.isEnabled ? 1 : kit::kDisabled);
      });
      return onHoverTracked(std::move(pill), [hovered](bool inside) {
        if (*hovered != inside) hovered.set(inside);
      });
    });
  };
}

View pillButton(std::string title, PillButtonStyle::Kind kind, std::function<void()> action) {
  return Button(std::move(action), Text(title))
      .buttonStyle(PillButtonStyle{kind}.style())
      .accessibilityLabel(title);
}

}  // namespace strandle
