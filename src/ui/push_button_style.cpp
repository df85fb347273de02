// The bordered push button of the platform's windows (ui/view.h).

#include "ui/view.h"

namespace ui {

namespace {

constexpr double kCornerRadius = 5;
constexpr double kMinimumWidth = 64;

}  // namespace

ButtonStyle PushButtonStyle(bool isDefault) {
  return [isDefault](View label, bool pressed) {
    // A plain bezel is white in light, and in dark a grey lighter than the
    // window it stands in.
    const DynamicColor bezel =
        isDefault
            ? DynamicColor::same(mix(Color::accent(), Color::black(), pressed ? 0.2 : 0))
            : DynamicColor{Color::white(pressed ? 0.86 : 1), Color::white(pressed ? 0.46 : 0.4)};
    const View shape =
        ZStack({RoundedRectangle(kCornerRadius)
                    .fill(bezel)
                    .shadow(Color::black().opacity(0.22), 1, 0, 0.5),
                RoundedRectangle(kCornerRadius)
                    .strokeBorder(Color::black().opacity(isDefault ? 0.08 : 0.14), 0.5)});
    return label.font(Font::system(13))
        .foregroundColor(isDefault ? DynamicColor::same(Color::white())
                                   : DynamicColor::primaryLabel())
        .lineLimit(1)
        .padding({3, 10, 3, 10})
        .frame(FrameSpec{.minWidth = kMinimumWidth})
        .background(shape);
  };
}

}  // namespace ui
