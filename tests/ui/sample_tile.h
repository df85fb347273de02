/*
 * Composes a view from caller-given props and a small state kept for each tile. The pointer, click
 * and geometry callbacks write that state, and the body reads it to choose scale, fill and
 * animation. Clicks and the launch task don't animate anything themselves: they raise counters
 * that serve as triggers for keyframe tracks. The modifiers are applied from the inside out, so
 * what is attached to the icon moves with it, while padding, hover fill and running dot stay
 * still.
 */
#pragma once
// An app tile built the way the bar's tile view is: icon, badge, running
// dot, hover scale spring, pop and hop keyframes, a launch loop and hover and
// geometry reports. Tests and the render benchmark use it as a realistic
// composed view.

#include <functional>
#include <optional>
#include <string>

#include "base/task.h"
#include "ui/hosting_view.h"
#include "ui/view.h"

namespace ui::sample {

// With large false, the badge's text is dropped for a plain dot, and running, frontmost and dot
// have no effect. The name is used only as the accessibility label.
struct TileProps {
  Bitmap icon;
  std::string name;
  bool large = true;
  bool running = true;
  bool frontmost = false;
  Color dot = Color::blue();
  std::optional<std::string> badge{};
  double iconSize = 40;
  bool isInRing = false;
  bool popsOnClick = true;
  bool isLaunching = false;
  std::function<void(base::Rect)> action{};
  std::function<void(bool, base::Rect)> hover{};
};

// The pops and hops are counters, not flags, so that every new one changes the trigger's value and
// starts its track again. The frame is the last one reported, and empty until then.
struct TileState {
  bool isHovered = false;
  base::Rect frame;
  int pops = 0;
  int hops = 0;
};

// Sizes follow the icon's side s down to a floor: at s = 40 the dot is 12 wide, while the text
// takes the minimum of 10 because 0.22 × 40 is only 8.8.
inline View BadgeView(const std::string& text, double s, bool isDot) {
  if (isDot) {
    const double d = std::max(0.3 * s, 6.0);
    return Circle().fill(Color::red()).frame(d, d).offset(2, -2);
  }
  return Text(text)
      .font(Font::system(std::max(0.22 * s, 10.0), FontWeight::semibold))
      .foregroundColor(Color::white())
      .lineLimit(1)
      .padding(EdgeInsets::horizontal(0.08 * s))
      .frame(FrameSpec{.minWidth = 0.34 * s, .minHeight = 0.34 * s})
      .background(Capsule().fill(Color::red()))
      .offset(0.1 * s, -0.06 * s);
}

// The first hop comes before any wait. The 0.6 s pause matches the hop track's two 0.3 s halves,
// so one hop lands as the next begins; change them together.
inline base::Task<void> launchLoop(State<TileState> state, bool launching) {
  if (!launching) co_return;
  while (!base::isCancelled()) {
    state.update([](TileState& s) { ++s.hops; });
    co_await base::sleep(base::Seconds(0.6));
  }
}

inline View Tile(TileProps p) {
  return WithState<TileState>({}, [p](State<TileState> st) {
    const double s = p.iconSize;
    const double hPad = p.large ? 0.14 * s : 2, vPad = p.large ? 0.12 * s : 2;
    const double radius = p.large ? 0.2 * s : 0.25 * s;
    const bool lifted = p.large && st->isHovered;
    View icon = Image(p.icon).resizable().interpolation(Interpolation::high).frame(s, s);
    // Overlaid before the scale and offset effects, so the badge grows and hops with the icon.
    if (p.badge) icon = icon.overlay(BadgeView(*p.badge, s, !p.large), Alignment::topTrailing());
    icon =
        icon.scaleEffect(lifted ? 1.1 : 1.0, p.isInRing ? UnitPoint::center() : UnitPoint::bottom())
            .animation(Animation::spring(0.2, 0.7), lifted)
            .keyframeAnimator(1.0, st->pops,
                              KeyframeTrack{{CubicKeyframe(1.4, 0.12),
                                             SpringKeyframe(1.0, 0.4, Spring::duration(0.5, 0.3))}},
                              [](double v) { return Effects{.scale = v}; })
            .keyframeAnimator(
                0.0, st->hops,
                KeyframeTrack{{LinearKeyframe(1, 0.3, TimingFunction::easeInEaseOut()),
                               LinearKeyframe(0, 0.3, TimingFunction::easeInEaseOut())}},
                [s](double v) {
                  // At s = 40 the icon is moved by 6.4 at the peak, where v is 1, and is back in
                  // place at 0.
                  return Effects{.offset = {0, -0.16 * s * v}};
                })
            .task(p.isLaunching,
                  [st, launching = p.isLaunching] { return launchLoop(st, launching); });
    // Both fills share one colour and differ only in alpha. A large tile keeps the clear one, as
    // it shows hovering by its scale.
    const Color fill = !p.large && st->isHovered ? Color::primaryLabel().opacity(0.12)
                                                 : Color::primaryLabel().withAlpha(0);
    View tile = icon.padding(EdgeInsets{vPad, hPad, vPad, hPad})
                    .background(RoundedRectangle(radius).fill(fill))
                    .contentShape(Shape::roundedRectangle(radius));
    if (p.large && p.running) {
      const View dot =
          Capsule()
              .fill(p.dot)
              .overlay(Capsule().strokeBorder(LinearGradient{{{Color::white().opacity(0.4), 0},
                                                              {Color::white().opacity(0.1), 1}},
                                                             UnitPoint::topLeading(),
                                                             UnitPoint::bottomTrailing()},
                                              1))
              .frame(p.frontmost ? 0.4 * s : 5, 5)
              .shadow(Color::black().opacity(0.35), 2, 0, 0.5)
              .offset(0, -1);
      tile =
          tile.overlay(dot, Alignment::bottom()).animation(Animation::easeOut(0.15), p.frontmost);
    }
    // The hover fill appears at once and fades only when the pointer leaves.
    tile = tile.animation(st->isHovered ? std::nullopt : std::optional(Animation::easeOut(0.1)),
                          st->isHovered);
    return Button(
               [st, p] {
                 if (p.popsOnClick) st.update([](TileState& t) { ++t.pops; });
                 if (p.action) p.action(st->frame);
               },
               tile)
        .accessibilityLabel(p.name)
        .onGeometryChange([st](base::Rect r) { st.update([r](TileState& t) { t.frame = r; }); })
        .onHover([st, p](bool inside) {
          // State is updated before the caller is told, and an unset callback is skipped.
          st.update([inside](TileState& t) { t.isHovered = inside; });
          if (p.hover) p.hover(inside, st->frame);
        });
  });
}

}  // namespace ui::sample
