#include "settings/value_slider.h"

#include <algorithm>

#include "settings/badges.h"
#include "settings/kit_style.h"
#include "settings/reset_button.h"
#include "ui/animation.h"
#include "ui/slider.h"

namespace strandle {

using namespace ui;

namespace {

View drawSlider(const SliderSpec& spec, double width, std::optional<double> mark) {
  // Not held to the track: a value stored past the bounds puts the knob
  // beside the track, where only the window clips it.
  const double p = sliderPosition(spec, spec.value, width);
  const double knob = ValueSlider::kKnob;
  std::vector<View> layers{
      Capsule().fill(kit::primary(kit::kTrack)).frame(width, 4),
      // A value before the start has no fill rather than one of a negative width.
      Capsule().fill(kit::kAccent).frame(std::max(0.0, p), 4),
  };
  if (mark)
    layers.push_back(Circle()
                         .fill(kit::primary(0.4))
                         .frame(4, 4)
                         .offset(sliderPosition(spec, *mark, width) - 2, 0));
  layers.push_back(Circle()
                       .fill(Color::white())
                       .overlay(Circle().strokeBorder(Color::black().opacity(0.08), 0.5))
                       .shadow(Color::black().opacity(0.25), 2, 0, 1)
                       .frame(knob, knob)
                       .offset(p - knob / 2, 0));
  return ZStack(Alignment::leading(), std::move(layers))
      .frame(width, ValueSlider::kHeight, Alignment::leading());
}

}  // namespace

View ValueSlider::body() const {
  const std::optional<double> dot = mark;
  return Slider(
      {.value = value,
       .lower = lower,
       .upper = upper,
       .step = step,
       .knobDiameter = kKnob,
       .height = kHeight,
       .onChange = onChange,
       .onEnded = ended},
      [dot](const SliderSpec& spec, double width) { return drawSlider(spec, width, dot); });
}

View SliderRow::body() const {
  View reset = EmptyView();
  if (showsReset()) {
    const double target = *standard;
    const std::function<void(double)> write = onChange;
    const std::function<void()> done = ended;
    reset = ResetButton{[target, write, done] {
                          withAnimation(kit::flipSpring(), [&] {
                            if (write) write(target);
                          });
                          if (done) done();
                        },
                        title + " Reset"}
                .body();
  }
  // The button's place is kept while it is away, so the badge stays the same
  // view when it comes and goes: its digits roll after a reset.
  std::vector<View> header{Text(title).font(Font::system(13, FontWeight::medium)), Spacer(8),
                           If(showsReset(), reset), ValueBadge{value}.body()};

  std::vector<View> rows{HStack({.spacing = 8}, std::move(header))};
  if (caption)
    rows.push_back(Text(*caption)
                       .font(Font::system(11.5))
                       .foregroundStyle(kit::primary(kit::kSecondaryText))
                       .fixedSize(false, true));
  rows.push_back(ValueSlider{number, onChange, lower, upper, step, standard, ended}
                     .body()
                     .accessibilityLabel(title)
                     .padding({2, 0, 0, 0}));
  if (ends)
    rows.push_back(HStack({Text(ends->first), Spacer(), Text(ends->second)})
                       .font(Font::system(10.5).monospacedDigit())
                       .foregroundStyle(kit::primary(0.5)));
  const View row = VStack({.spacing = 4, .alignment = Alignment::leading()}, std::move(rows))
                       .padding({10, kit::kRowInset, 10, kit::kRowInset});
  return EnvironmentReader([row](const EnvironmentValues& env) {
    return row.opacity(env.isEnabled ? 1 : kit::kDisabled);
  });
}

}  // namespace strandle
