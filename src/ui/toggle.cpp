/*
 * Builds the switch and its optional label as one button that holds no state: isOn picks the
 * colour and the knob's end, and a click only runs the caller's callback.
 */
#include "ui/toggle.h"

namespace ui {

View SwitchShape(bool isOn, double width, double height) {
  // Two points of padding surround the knob: at height 18 it is 14 wide, and 18 with its padding.
  const double knob = height - 4;
  return ZStack(isOn ? Alignment::trailing() : Alignment::leading(),
                {Capsule().fill(isOn ? DynamicColor::same(Color::accent())
                                     : DynamicColor::controlTrack()),
                 Circle()
                     .fill(Color::white())
                     .shadow(Color::black().opacity(0.25), 1, 0, 0.5)
                     .frame(knob, knob)
                     .padding(2)})
      .frame(width, height);
}

View Toggle(ToggleSpec spec) {
  std::vector<View> row;
  if (!spec.label.empty()) {
    row.push_back(Text(spec.label));
    row.push_back(Spacer(8));
  }
  row.push_back(SwitchShape(spec.isOn, spec.width, spec.height));
  View label = HStack({.spacing = 0}, std::move(row)).contentShape(Shape::rectangle());
  // Only the callback is moved out of spec here, so the label can still be read below.
  View button = Button(std::move(spec.toggle), std::move(label));
  if (!spec.label.empty()) button = button.accessibilityLabel(spec.label);
  return button.accessibilityAddTraits(AccessibilityTraits::toggle());
}

}  // namespace ui
