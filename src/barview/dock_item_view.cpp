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

// The icon square's face: the app's icon with its badge; a badge read
// from a source has a scope of its own. Not kept (ui::Memo) on its own: a
// kept picture inside the tile's costs more to draw again than its two
// nodes cost to build.
ui::View iconFace(const std::shared_ptr<const DockItemView>& tile) {
  const DockItemView& t = *tile;
  const double s = t.iconSize;
  const bool isDot = t.style == DockItemView::Style::small;
  const ui::View image = ui::Image(appIconBitmap(t.item.icon))
                             .resizable()
                             .interpolation(ui::Interpolation::high)
                             .frame(s, s);
  const auto badged = [image, s, isDot](const std::optional<std::string>& badge) {
    if (!badge) return image;
    return image.overlay(BadgeView{*badge, s, isDot}.body(), ui::Alignment::topTrailing());
  };
  if (!t.badgeSource) return badged(t.badge);
  return ui::Observing(t.badgeSource->watch,
                       [badged, source = t.badgeSource] { return badged(source->read()); });
}

// Subscribes the one scope that reads the hover to it.
std::function<std::shared_ptr<void>(std::function<void()>)> watching(
    std::shared_ptr<DockItemView::Hover> hover) {
  return [hover = std::move(hover)](std::function<void()> invalidate) {
    hover->invalidate = std::move(invalidate);
    return std::shared_ptr<void>();
  };
}

// The face at its scale: 1.1 while a large tile is lit, with a spring. A
// large tile reads the hover here, in a scope of its own.
ui::View scaledFace(const std::shared_ptr<const DockItemView>& tile,
                    const std::shared_ptr<DockItemView::Hover>& hover) {
  const ui::UnitPoint anchor = tile->isInRing ? ui::UnitPoint::center() : ui::UnitPoint::bottom();
  const auto scaled = [face = iconFace(tile), anchor](bool lifted) {
    return face.scaleEffect(lifted ? 1.1 : 1.0, anchor)
        .animation(ui::Animation::spring(0.2, 0.7, 0), lifted);
  };
  if (tile->style != DockItemView::Style::large) return scaled(false);
  return ui::Observing(watching(hover), [scaled, hover, target = tile->isDropTarget] {
    return scaled(hover->value || target);
  });
}

// The fill behind the icon: a soft one while a small tile is lit, eased
// out as the pointer leaves. A small tile reads the hover here, in a scope
// of its own.
ui::View highlightFill(const std::shared_ptr<const DockItemView>& tile,
                       const std::shared_ptr<DockItemView::Hover>& hover, double radius) {
  const auto fill = [radius](double alpha) {
    return ui::RoundedRectangle(radius).fill(ui::DynamicColor::primaryLabel().withAlpha(alpha));
  };
  if (tile->style == DockItemView::Style::large) return fill(0);
  return ui::Observing(watching(hover), [fill, hover, target = tile->isDropTarget] {
    const bool hovered = hover->value;
    return fill(hovered || target ? 0.12 : 0)
        .animation(hovered ? std::nullopt : std::optional(ui::Animation::easeOut(0.1)), hovered);
  });
}

// The running dot's look, kept while it stays.
struct DotLook {
  ui::Color color;
  double width = 0;
  friend bool operator==(const DotLook&, const DotLook&) = default;
};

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
  return body(std::make_shared<const DockItemView>(*this));
}

ui::View DockItemView::body(std::shared_ptr<const DockItemView> tile) {
  return ui::WithState<State>({}, [tile = std::move(tile)](TileState state) {
    if (!state->hover) state.updateQuietly([](State& st) { st.hover = std::make_shared<Hover>(); });
    const std::shared_ptr<Hover> hover = state->hover;
    const double s = tile->iconSize;
    const bool large = tile->style == Style::large;
    const double hPad = tile->horizontalPadding(), vPad = tile->verticalPadding();
    const double radius = large ? 0.2 * s : 0.25 * s;

    const ui::View icon =
        scaledFace(tile, hover)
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
            .task(tile->isLaunching,
                  [state, launching = tile->isLaunching] { return launchLoop(state, launching); })
            .opacity(tile->isAirborne ? 0 : 1);

    ui::View content = icon.padding(ui::EdgeInsets{vPad, hPad, vPad, hPad})
                           .background(highlightFill(tile, hover, radius))
                           .contentShape(ui::Shape::roundedRectangle(radius));
    if (large && tile->item.app)
      content = content.overlay(
          ui::Memo<DotLook>({tile->displayColor, tile->isFrontmost ? 0.4 * s : 5},
                            [](const DotLook& d) { return runningDot(d.color, d.width); }),
          ui::Alignment::bottom());
    // The label holds no button and so takes no button style: styles do not
    // compare, and the kept views inside it compare their environments.
    content =
        content.animation(ui::Animation::easeOut(0.15), tile->isFrontmost).buttonStyle(nullptr);

    const ui::View button =
        ui::Button(
            [tile, state] {
              expectMainThread("DockItemView.action");
              if (tile->popsOnClick) state.update([](State& st) { ++st.pops; });
              if (tile->action) tile->action(state->frame);
            },
            content)
            .buttonStyle(ui::PlainButtonStyle())
            .accessibilityLabel(tile->item.name)
            .onGeometryChange([state, wantsAttention = tile->needsAttention](base::Rect r) {
              // While attention is wanted the new square is reported, so the
              // frame then takes a pass of its own.
              if (wantsAttention)
                state.update([r](State& st) { st.frame = r; });
              else
                state.updateQuietly([r](State& st) { st.frame = r; });
            })
            .onChange(
                tile->needsAttention ? std::optional(state->frame) : std::nullopt,
                [tile, state] {
                  if (!tile->bounce) return;
                  if (!tile->needsAttention) return tile->bounce(std::nullopt);
                  const base::Rect f = state->frame;
                  if (f == base::Rect()) return;
                  tile->bounce(base::Rect{f.minX() + tile->horizontalPadding(),
                                          f.minY() + tile->verticalPadding(), tile->iconSize,
                                          tile->iconSize});
                },
                true);
    return onHoverTracked(button,
                          [tile, state, hover](bool inside) {
                            if (hover->value != inside) ui::State<bool>(hover).set(inside);
                            if (tile->hover) tile->hover(inside, state->frame);
                          })
        .task(tile->isDropTarget, [state, target = tile->isDropTarget, rest = tile->dragRest] {
          return dragRestTask(state, target, rest);
        });
  });
}

}  // namespace strandle
