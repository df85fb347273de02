/*
 * Draws one icon with padding and a highlight behind it, and wraps it in a button that is tracked
 * for hovers. Layout reports keep the frame in view state up to date, and both the click and the
 * hover callback pass on that stored frame rather than measuring again.
 */
#include "barview/tile_view.h"

#include "base/main_thread.h"
#include "panelkit/hover_tracking.h"

namespace strandle {

ui::View TileView::body() const {
  return ui::WithState<State>({}, [tile = *this](ui::State<State> state) {
    const double s = tile.iconSize;
    // The padding adds to the icon's size: a normal icon of 50 gets 7 at the sides and 6 above and
    // below, so the tile is 64 by 62; a small icon of 20 gives a square of 24.
    const double hPad = tile.isSmall ? 2 : 0.14 * s;
    const double vPad = tile.isSmall ? 2 : 0.12 * s;
    const double radius = tile.isSmall ? 0.25 * s : 0.2 * s;
    const bool lit = state->isHovered || tile.isOpen || tile.isDropTarget;
    const ui::DynamicColor highlight = ui::DynamicColor::primaryLabel().withAlpha(lit ? 0.12 : 0);

    const ui::View label =
        ui::Image(tile.icon)
            .resizable()
            .interpolation(ui::Interpolation::high)
            .frame(s, s)
            .padding(ui::EdgeInsets{vPad, hPad, vPad, hPad})
            .background(ui::RoundedRectangle(radius).fill(highlight))
            .contentShape(ui::Shape::roundedRectangle(radius))
            .animation(state->isHovered ? std::nullopt : std::optional(ui::Animation::easeOut(0.1)),
                       state->isHovered);
    const ui::View button = ui::Button(
                                [tile, state] {
                                  expectMainThread("TileView.action");
                                  if (tile.action) tile.action(state->frame);
                                },
                                label)
                                .buttonStyle(ui::PlainButtonStyle())
                                .accessibilityLabel(tile.name)
                                .onGeometryChange([state](base::Rect r) {
                                  expectMainThread("TileView.frame");
                                  state.updateQuietly([r](State& st) { st.frame = r; });
                                });
    return onHoverTracked(button, [tile, state](bool inside) {
      // The flag changes before the callback runs, and the callback gets the last reported frame,
      // which is still the default one if no layout has been reported.
      state.update([inside](State& st) { st.isHovered = inside; });
      if (tile.hover) tile.hover(inside, state->frame);
    });
  });
}

}  // namespace strandle
