/*
 * Draws a 20-point round symbol button whose colours follow a hover flag kept in the view's state,
 * and runs the caller's action on a click.
 */
#include "settings/reset_button.h"

#include "panelkit/hover_tracking.h"
#include "settings/kit_style.h"

namespace strandle {

using namespace ui;

View ResetButton::body() const {
  // Copied out so that the closure holds the action itself and does not depend on this value still
  // existing.
  const std::function<void()> act = action;
  View button = WithState<bool>(false, [act](State<bool> hovered) {
    View label = SymbolImage("arrow.counterclockwise")
                     .font(Font::system(10, FontWeight::semibold))
                     .foregroundStyle(*hovered ? DynamicColor::same(kit::kAccent)
                                               : kit::primary(kit::kSecondaryText))
                     .frame(20, 20)
                     .background(Circle().fill(kit::primary(*hovered ? 0.10 : 0.05)))
                     .contentShape(Shape::circle());
    return onHoverTracked(Button(act, std::move(label)).buttonStyle(PlainButtonStyle()),
                          [hovered](bool inside) {
                            // Writes the state on a change only; a repeated report costs nothing.
                            if (*hovered != inside) hovered.set(inside);
                          });
  });
  button = button.help("Reset").accessibilityLabel("Reset");
  // With an empty identifier none is set.
  return identifier.empty() ? button : button.accessibilityIdentifier(identifier);
}

}  // namespace strandle
