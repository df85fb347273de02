#pragma once
// The settings window's own slider and the card row built around it.
// `ValueSlider`: a 22 pt high slider with a thin track, an accent fill to the
// knob's centre, a white 18 pt knob and an optional dot marking the standard
// value; a press on the track already moves the value there, moves with the
// button down follow the pointer (snapped to `step`), and every release calls
// `ended` once. `SliderRow`: a title, the value in a badge, a reset button
// while the value differs from its standard, an optional caption, the
// slider and optional labels under its ends. Neither keeps state: the value
// lives with the caller, who is told each change through `onChange` and
// decides what to do on `ended`. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ui/view.h"

namespace strandle {

struct ValueSlider {
  static constexpr double kKnob = 18;
  static constexpr double kHeight = 22;

  double value = 0;
  std::function<void(double)> onChange{};
  double lower = 0, upper = 1;
  std::optional<double> step{};
  std::optional<double> mark{};
  std::function<void()> ended{};

  ui::View body() const;
};

// Dimmed, and its slider and reset button take no input, in a disabled
// environment.
struct SliderRow {
  std::string title;
  std::optional<std::string> caption{};
  // The value as the caller formats it, for the badge.
  std::string value{};
  double number = 0;
  std::function<void(double)> onChange{};
  double lower = 0, upper = 1;
  std::optional<double> step{};
  std::optional<double> standard{};
  std::optional<std::pair<std::string, std::string>> ends{};
  std::function<void()> ended{};

  // Whether the reset button shows: a standard that differs from the number.
  bool showsReset() const { return standard && number != *standard; }
  ui::View body() const;
};

}  // namespace strandle
