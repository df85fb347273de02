#include "barview/dock_item_view.h"

#include "barview/app_icons.h"
#include "base/main_thread.h"
#include "panelkit/hover_tracking.h"

namespace strandle {

namespace {

using TileState = ui::State<DockItemView::State>;

base::Task<void> launchLoop(TileState state, bool isLaunching) {
  if (!isLaunching) co_return;
  while (!base::isCancelled()) {
    state.update([](DockItemView::State& s) { ++s.hops; });
    co_await base::sleep(base::Seconds(0.6));
  }
}

base::Task<void> dragRestTask(TileState state, bool isDropTarget,
                              std::function<void(base::Rect)> dragRest) {
  if (!isDropTarget) co_return;
  co_await base::sleep(base::Seconds(0.15));
  if (base::isCancelled()) co_return;
  if (dragRest) dragRest(state->frame);
}

ui::View runningDot(ui::Color color, double width) {
  return ui::Capsule()
      .fill(color)
      .overlay(ui::Capsule().strokeBorder(ui::LinearGradient{{{ui::Color::white().opacity(0.4), 0},
                                                              {ui::Color::white().opacity(0.1), 1}},
                                                             ui::UnitPoint::topLeading(),
                                                             ui::UnitPoint::bottomTrailing()},
                                          1))
      .frame(width, 5)
      .shadow(ui::Color::black().opacity(0.35), 2, 0, 0.5)
      .offset(0, -1);
}

}  // namespace

ui::View BadgeView::body() const {
  const double s = iconSize;
  if (isDot) {
    const double d = std::max(0.3 * s, 6.0);
    return ui::Circle().fill(ui::Color::red()).frame(d, d).offset(2, -2);
  }
  return ui::Text(text)
      .font(ui::Font::system(std::max(0.22 * s, 10.0), ui::FontWeight::semibold))
      .foregroundColor(ui::Color::white())
      .lineLimit(1)
      .padding(ui::EdgeInsets::horizontal(0.08 * s))
      .frame(ui::FrameSpec{.minWidth = 0.34 * s, .minHeight = 0.34 * s})
      .background(ui::Capsule().fill(ui::Color::red()))
      .offset(0.1 * s, -0.06 * s);
}

ui::View DockItemView::body() const {
  return ui::WithState<State>({}, [tile = *this](TileState state) {
    const double s = tile.iconSize;
    const bool large = tile.style == Style::large;
    const bool lit = state->isHovered || tile.isDropTarget;
    const bool lifted = large && lit;
    const double hPad = tile.horizontalPadding(), vPad = tile.verticalPadding();
    const double radius = large ? 0.2 * s : 0.25 * s;

    ui::View icon = ui::Image(appIconBitmap(tile.item.icon))
                        .resizable()
                        .interpolation(ui::Interpolation::high)
                        .frame(s, s);
    if (tile.badge)
      icon = icon.overlay(BadgeView{*tile.badge, s, !large}.body(), ui::Alignment::topTrailing());
    icon =
        icon.scaleEffect(lifted ? 1.1 : 1.0,
                         tile.isInRing ? ui::UnitPoint::center() : ui::UnitPoint::bottom())
            .animation(ui::Animation::spring(0.2, 0.7, 0), lifted)
            .keyframeAnimator(
                1.0, state->pops,
                ui::KeyframeTrack{{ui::CubicKeyframe(1.4, 0.12),
                                   ui::SpringKeyframe(1.0, 0.4, ui::Spring::duration(0.5, 0.3))}},
                [](double v) { return ui::Effects{.scale = v}; })
            .keyframeAnimator(
                0.0, state->hops,
                ui::KeyframeTrack{
                    {ui::LinearKeyframe(1, 0.3, ui::TimingFunction::easeInEaseOut()),
                     ui::LinearKeyframe(0, 0.3, ui::TimingFunction::easeInEaseOut())}},
                [s](double v) {
                  return ui::Effects{.offset = {0, -0.16 * s * v}};
                })
            .task(tile.isLaunching,
                  [state, launching = tile.isLaunching] { return launchLoop(state, launching); })
            .opacity(tile.isAirborne ? 0 : 1);

    const ui::Color fill = ui::Color::primaryLabel().withAlpha(!large && lit ? 0.12 : 0);
    ui::View content = icon.padding(ui::EdgeInsets{vPad, hPad, vPad, hPad})
                           .background(ui::RoundedRectangle(radius).fill(fill))
                           .contentShape(ui::Shape::roundedRectangle(radius));
    if (large && tile.item.app)
      content = content.overlay(runningDot(tile.displayColor, tile.isFrontmost ? 0.4 * s : 5),
                                ui::Alignment::bottom());
    content =
        content.animation(ui::Animation::easeOut(0.15), tile.isFrontmost)
            .animation(state->isHovered ? std::nullopt : std::optional(ui::Animation::easeOut(0.1)),
                       state->isHovered);

    const ui::View button =
        ui::Button(
            [tile, state] {
              expectMainThread("DockItemView.action");
              if (tile.popsOnClick) state.update([](State& st) { ++st.pops; });
              if (tile.action) tile.action(state->frame);
            },
            content)
            .buttonStyle(ui::PlainButtonStyle())
            .accessibilityLabel(tile.item.name)
            .onGeometryChange([state, wantsAttention = tile.needsAttention](base::Rect r) {
              // While attention is wanted the new square is reported, so the
              // frame then takes a pass of its own.
              if (wantsAttention)
                state.update([r](State& st) { st.frame = r; });
              else
                state.updateQuietly([r](State& st) { st.frame = r; });
            })
            .onChange(
                tile.needsAttention ? std::optional(state->frame) : std::nullopt,
                [tile, state] {
                  if (!tile.bounce) return;
                  if (!tile.needsAttention) return tile.bounce(std::nullopt);
                  const base::Rect f = state->frame;
                  if (f == base::Rect()) return;
                  tile.bounce(base::Rect{f.minX() + tile.horizontalPadding(),
                                         f.minY() + tile.verticalPadding(), tile.iconSize,
                                         tile.iconSize});
                },
                true);
    return onHoverTracked(button,
                          [tile, state](bool inside) {
                            state.update([inside](State& st) { st.isHovered = inside; });
                            if (tile.hover) tile.hover(inside, state->frame);
                          })
        .task(tile.isDropTarget, [state, target = tile.isDropTarget, rest = tile.dragRest] {
          return dragRestTask(state, target, rest);
        });
  });
}

}  // namespace strandle
