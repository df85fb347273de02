#pragma once
// The platform's slider and the arithmetic every slider shares. A slider is
// as wide as it is offered; its knob's centre travels between half a knob
// from either end. A press on the track moves the value there, every move
// with the button down follows the pointer (snapped to `step` when given),
// and the release ends the adjustment. The value lives with the caller:
// `onChange` is told only when the value changes and the caller passes the
// new value back on the next pass. A disabled slider takes no input.
// Main thread.

#include <functional>
#include <optional>

#include "ui/view.h"

namespace ui {

struct SliderSpec {
  double value = 0;
  double lower = 0, upper = 1;  // lower below upper
  // When present, values snap to lower + a whole number of steps.
  std::optional<double> step{};
  double knobDiameter = 20;
  double height = 22;
  std::function<void(double)> onChange{};
  std::function<void()> onEnded{};
};

// The travel of the knob's centre: width less a knob, at least 1.
double sliderTravel(double width, double knobDiameter);
// Where the knob's centre stands for `value` (not clamped to the track).
double sliderPosition(const SliderSpec& spec, double value, double width);
// The value for a pointer at `x`: clamped to the range, then snapped to the
// step, halves away from zero. With a span that is no whole number of steps
// the trailing end snaps to the nearest step, which may lie past `upper`.
double sliderValue(const SliderSpec& spec, double x, double width);

// Draws a slider `width` wide from its description (track, fill and knob).
using SliderStyle = std::function<View(const SliderSpec& spec, double width)>;

// The platform's look: a thin grey track, an accent fill, a white knob.
View Slider(SliderSpec spec, SliderStyle style = nullptr);

// Tells scenario runners where the values of `content` lie: `inset` from
// either end of its frame to the ends of the travel.
View sliderTrack(View content, double lower, double upper, double inset);

}  // namespace ui
