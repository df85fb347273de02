/*
 * Draws the rows that fill a settings card. `SettingsRow` lays out title, caption and control;
 * `SwitchRow` puts a `SwitchMark` into that same row and makes the whole of it a button. `InfoRow`
 * has its own layout for a read-only value. None keeps state: a switch shows the flag it was given
 * until its owner builds it again.
 */
#include "settings/settings_rows.h"

#include "settings/kit_style.h"
#include "ui/animation.h"

namespace strandle {

using namespace ui;

View SettingsRow::body() const {
  std::vector<View> text{Text(title).font(Font::system(13, FontWeight::medium))};
  if (caption)
    text.push_back(Text(*caption)
                       .font(Font::system(11.5))
                       .foregroundStyle(kit::primary(kit::kSecondaryText))
                       .fixedSize(false, true));
  const View row =
      HStack(
          {.spacing = 12},
          {kit::rowText(VStack({.spacing = 2, .alignment = Alignment::leading()}, std::move(text))),
           accessory})
          .padding({9, kit::kRowInset, 9, kit::kRowInset})
          .frame({.minHeight = 40})
          // Never squeezed below its wrapped caption when a card is shared out.
          .fixedSize(false, true);
  // `SwitchRow` gets its dimming from here too, being built on this body.
  return EnvironmentReader([row](const EnvironmentValues& env) {
    return row.opacity(env.isEnabled ? 1 : kit::kDisabled);
  });
}

View SwitchMark::body() const {
  // The 16-point knob with 2 points of padding on each side makes 20, the capsule's height.
  // Between off and on it travels 34 - 20 = 14 points.
  return ZStack(isOn ? Alignment::trailing() : Alignment::leading(),
                {Capsule().fill(isOn ? DynamicColor::same(kit::kAccent) : kit::primary(0.15)),
                 Circle()
                     .fill(Color::white())
                     .shadow(Color::black().opacity(0.25), 1, 0, 0.5)
                     .frame(16, 16)
                     .padding(2)})
      .frame(34, 20);
}

View SwitchRow::body() const {
  // Copied for the button's closure. An empty function is allowed, and a click then changes
  // nothing.
  const std::function<void()> flip = toggle;
  View label =
      SettingsRow{title, caption, SwitchMark{isOn}.body()}.body().contentShape(Shape::rectangle());
  // A disabled environment keeps the button from taking clicks.
  return Button([flip] { withAnimation(kit::flipSpring(), [&] { flip ? flip() : void(); }); },
                std::move(label))
      .buttonStyle(PlainButtonStyle())
      .accessibilityLabel(title);
}

View InfoRow::body() const {
  // Cutting the value in the middle keeps both its start and its end readable on the single line.
  return HStack({.spacing = 12},
                {kit::rowText(Text(title).font(Font::system(13, FontWeight::medium))),
                 Text(value)
                     .font(Font::system(12).monospacedDigit())
                     .foregroundStyle(isWarning ? DynamicColor::same(Color::orange())
                                                : kit::primary(kit::kSecondaryText))
                     .lineLimit(1)
                     .truncationMode(Truncation::middle)})
      .padding(EdgeInsets::horizontal(kit::kRowInset))
      .frame({.minHeight = 34})
      .fixedSize(false, true);
}

}  // namespace strandle
