#pragma once
// The one look of the settings window's control kit: the semantic colours
// and the fixed opacities every piece draws with, the inset of the rows and
// the springs the changes animate with. Values only.

#include "ui/animation.h"
#include "ui/color.h"

namespace strandle::kit {

// The primary content colour and the system accent colour.
inline constexpr ui::Color kPrimary = ui::Color::black();
inline constexpr ui::Color kAccent = ui::Color::accent();

// Fixed opacities of the primary colour.
inline constexpr double kSecondaryText = 0.72;
inline constexpr double kCardFill = 0.05;
inline constexpr double kHairline = 0.08;
inline constexpr double kTrack = 0.12;
// Anything disabled.
inline constexpr double kDisabled = 0.45;

// Rows are inset this much left and right.
inline constexpr double kRowInset = 12;

inline ui::Color primary(double opacity) {
  return kPrimary.opacity(opacity);
}

// The spring of switch flips and slider resets, of option cards.
inline ui::Animation flipSpring() {
  return ui::Animation::spring(0.2, 0.85, 0);
}
inline ui::Animation optionSpring() {
  return ui::Animation::spring(0.25, 0.85, 0);
}

}  // namespace strandle::kit
