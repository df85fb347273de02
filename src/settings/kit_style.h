#pragma once
// The one look of the settings window's control kit: the semantic colours
// and the fixed opacities every piece draws with, the inset of the rows and
// the springs the changes animate with. Values only.

#include "ui/animation.h"
#include "ui/color.h"
#include "ui/view.h"

namespace strandle::kit {

// The primary content colour (black in light, white in dark) and the
// system accent colour.
inline constexpr ui::DynamicColor kPrimary = ui::DynamicColor::primary();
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

inline ui::DynamicColor primary(double opacity) {
  return kPrimary.opacity(opacity);
}

// The least room between a row's text and the control after it: a spacer of
// at least 8 pt between two gaps of the row's 12 pt spacing.
inline constexpr double kTextToControl = 8 + 12;

// The text side of a row of 12 pt spacing, holding the flexible room itself
// at the leading edge. A spacer beside it would share that room evenly with
// a text that can wrap, which then wraps halfway across the row.
inline ui::View rowText(const ui::View& text) {
  return text.frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
      .padding({0, 0, 0, kTextToControl});
}

// The spring of switch flips and slider resets, of option cards.
inline ui::Animation flipSpring() {
  return ui::Animation::spring(0.2, 0.85, 0);
}
inline ui::Animation optionSpring() {
  return ui::Animation::spring(0.25, 0.85, 0);
}

}  // namespace strandle::kit
