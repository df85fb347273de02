#pragma once
// A colour with straight (not premultiplied) alpha, in the sRGB space, and the
// system colours the views name (labels, red, orange, ...), and colours given
// per colour scheme that the environment a view is drawn in resolves. The
// named system colours are those of the light appearance; DynamicColor has
// the ones that follow the scheme.

#include <optional>
#include <string>
#include <string_view>

#include "platform/appearance.h"

namespace ui {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;

  static constexpr Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static constexpr Color white(double w, double a = 1) { return {w, w, w, a}; }
  // "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
  static std::optional<Color> hex(std::string_view text);

  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color red() { return {1.0, 0.231, 0.188, 1}; }
  static constexpr Color orange() { return {1.0, 0.584, 0.0, 1}; }
  static constexpr Color yellow() { return {1.0, 0.8, 0.0, 1}; }
  static constexpr Color green() { return {0.204, 0.78, 0.349, 1}; }
  static constexpr Color blue() { return {0.0, 0.478, 1.0, 1}; }
  static constexpr Color gray() { return {0.557, 0.557, 0.576, 1}; }
  static constexpr Color accent() { return blue(); }
  static constexpr Color primaryLabel() { return {0, 0, 0, 0.85}; }
  static constexpr Color secondaryLabel() { return {0, 0, 0, 0.5}; }
  static constexpr Color tertiaryLabel() { return {0, 0, 0, 0.26}; }
  static constexpr Color separator() { return {0, 0, 0, 0.1}; }
  static constexpr Color windowBackground() { return {0.925, 0.925, 0.925, 1}; }

  constexpr Color opacity(double f) const { return {r, g, b, a * f}; }
  constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  constexpr bool isClear() const { return a <= 0; }

  // "#RRGGBB", with "AA" appended when not opaque.
  std::string hexString() const;

  friend bool operator==(const Color&, const Color&) = default;
};

// The appearance a view is drawn in (the environment's colour scheme).
enum class ColorScheme { light, dark };

// The scheme of one of the system's appearances.
constexpr ColorScheme colorScheme(platform::Appearance appearance) {
  return appearance == platform::Appearance::darkAqua ? ColorScheme::dark : ColorScheme::light;
}

// A colour for each scheme.
struct DynamicColor {
  Color light;
  Color dark;
  constexpr Color resolve(ColorScheme scheme) const {
    return scheme == ColorScheme::dark ? dark : light;
  }
  // One colour in both schemes.
  static constexpr DynamicColor same(Color c) { return {c, c}; }
  // The primary content colour that fills and strokes take at an opacity:
  // black in light, white in dark.
  static constexpr DynamicColor primary() { return {Color::black(), Color::white()}; }
  // The system's label colours: dark text in light, light in dark.
  static constexpr DynamicColor primaryLabel() {
    return {Color::primaryLabel(), Color::white(1, 0.85)};
  }
  static constexpr DynamicColor secondaryLabel() {
    return {Color::secondaryLabel(), Color::white(1, 0.55)};
  }
  static constexpr DynamicColor tertiaryLabel() {
    return {Color::tertiaryLabel(), Color::white(1, 0.25)};
  }
  // The system's hairline between sections: a faint shade of the content colour.
  static constexpr DynamicColor separator() { return {Color::separator(), Color::white(1, 0.1)}; }
  // The track of a control that is off (a switch's capsule, a slider's
  // groove): a light grey in light, a dark one in dark.
  static constexpr DynamicColor controlTrack() {
    return {Color{0, 0, 0, 0.15}, Color::white(1, 0.2)};
  }
  // The window background colour: light grey in light, dark grey in dark.
  static constexpr DynamicColor windowBackground() {
    return {Color::windowBackground(), Color::white(0.196)};
  }
  // The system's link colour, which links and link-style buttons take: a
  // deep blue in light (#0068DA), a lighter one in dark (#419CFF) that reads
  // on dark grounds.
  static constexpr DynamicColor link() {
    return {Color::rgb(0.0, 0.408, 0.855), Color::rgb(0.255, 0.612, 1.0)};
  }
  // The ground of text content (a document, a text field): white in light,
  // a near black grey in dark.
  static constexpr DynamicColor textBackground() { return {Color::white(), Color::white(0.118)}; }
  constexpr DynamicColor opacity(double f) const { return {light.opacity(f), dark.opacity(f)}; }
  constexpr DynamicColor withAlpha(double a) const {
    return {light.withAlpha(a), dark.withAlpha(a)};
  }
  friend bool operator==(const DynamicColor&, const DynamicColor&) = default;
};

// Linear interpolation of each channel.
inline Color mix(const Color& a, const Color& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace ui
