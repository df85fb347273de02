#pragma once
// The small controls inside the keep-awake panel: the row of length chips
// at the foot of a mode tile, one chip, the battery-floor row with its
// glyph, value, caption and minus and plus step buttons. They keep no state
// but a hover flag; the chips only call the closures their tile gives them,
// the battery row changes the model's floor itself. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/keep_awake.h"
#include "ui/color.h"
#include "ui/view.h"

namespace strandle {

struct LengthChips {
  std::vector<std::int64_t> choices;
  KeepAwake::Mode mode;
  ui::Color tint;
  std::function<void(std::int64_t)> pick;

  // "∞" for 0, "15m" below an hour, whole hours ("1h") from 60 on.
  static std::string label(std::int64_t minutes);
  ui::View body() const;
};

struct Chip {
  std::string title;
  bool isSelected = false;
  bool isOnTint = false;
  ui::Color tint;
  std::function<void()> action;

  // The capsule's fill for a hover state, and the text's colour, in a
  // colour scheme.
  ui::Color fill(bool isHovered, ui::ColorScheme scheme = ui::ColorScheme::light) const;
  ui::Color content(ui::ColorScheme scheme = ui::ColorScheme::light) const;
  ui::View body() const;
};

struct BatteryGlyph {
  double level = 0;  // 0...1

  // The fill's width inside the 26-point body, and its colour.
  static double fillWidth(double level);
  static ui::Color fillColor(double level);
  ui::View body() const;
};

struct StepButton {
  std::string symbol;
  bool isEnabled = true;
  std::function<void()> action;
  ui::View body() const;
};

struct BatteryFloor {
  KeepAwake* keepAwake = nullptr;
  ui::Color tint;

  // The line under the value: names the present charge when there is one.
  static std::string caption(const KeepAwake& keepAwake);
  // The action of the minus (-1) or plus (+1) button: exactly 5 points,
  // neither rounded nor clamped. The buttons' enabled state alone (`canStep`:
  // minus above the lowest floor, plus below the highest) keeps the floor in
  // bounds.
  static void step(KeepAwake& keepAwake, int direction);
  static bool canStep(const KeepAwake& keepAwake, int direction);
  ui::View body() const;
};

}  // namespace strandle
