/*
 * Builds a square click target around one symbol and keeps its hover flag and last frame in view
 * state. Layout writes the frame, the hover tracker writes the flag, and a click reads the frame
 * back to hand it to the action. The handlers hold copies of the button value, so the caller's
 * value need not live on.
 */
#include "barview/symbol_button.h"

#include <algorithm>

#include "base/main_thread.h"
#include "panelkit/hover_tracking.h"

namespace strandle {

// The floor takes over below a side of about 26 points: a side of 20 would give 9.2 and gets 12, a
// side of 40 gets 18.4.
double SymbolButton::symbolSize(double side) {
  return std::max(0.46 * side, 12.0);
}

ui::View SymbolButton::body() const {
  expectMainThread("SymbolButton.body");
  return ui::WithState<State>({}, [button = *this](ui::State<State> state) {
    const double side = button.side;
    const ui::DynamicColor colour =
        button.tint ? ui::DynamicColor::same(*button.tint) : ui::DynamicColor::secondaryLabel();
    const bool lit = state->isHovered || button.isOpen;

    // A new symbol (the keep-awake cup when a mode starts) replaces the old one.
    ui::View label = ui::SymbolImage(button.symbol)
                         .contentTransition(ui::ContentTransition::symbolReplace())
                         .font(ui::Font::system(symbolSize(side)))
                         .foregroundColor(colour)
                         .frame(side, side);
    // The padding holds the dot in from the corner: at a side of 30 it sits 4.2 points from the
    // top and right edges.
    if (button.hasDot)
      label = label.overlay(ui::Circle().fill(colour).frame(5, 5).padding(0.14 * side),
                            ui::Alignment::topTrailing());
    label = label
                .background(ui::RoundedRectangle(0.25 * side)
                                .fill(ui::DynamicColor::primaryLabel().withAlpha(lit ? 0.12 : 0)))
                .contentShape(ui::Shape::rectangle());

    const ui::View view = ui::Button(
                              [button, state] {
                                expectMainThread("SymbolButton.action");
                                if (button.action) button.action(state->frame);
                              },
                              label)
                              .buttonStyle(ui::PlainButtonStyle())
                              .onGeometryChange([state](base::Rect r) {
                                expectMainThread("SymbolButton.frame");
                                // Stored quietly because the body does not draw from the frame;
                                // only a click reads it.
                                state.updateQuietly([r](State& st) { st.frame = r; });
                              })
                              .help(button.name)
                              .accessibilityLabel(button.name);
    return onHoverTracked(view, [state](bool inside) {
      expectMainThread("SymbolButton.hover");
      state.update([inside](State& st) { st.isHovered = inside; });
    });
  });
}

}  // namespace strandle
