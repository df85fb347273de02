/*
 * Builds a slider from a description, a style that draws it and a drag gesture that changes its
 * value. The style places the knob with sliderPosition and the gesture reads the pointer back with
 * sliderValue; both rest on sliderTravel, so knob and pointer agree. Slider holds no lasting
 * value: a change goes out through onChange and shows once the caller builds the slider anew with
 * it.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/drag_gesture.h"
#include "ui/kit_internal.h"

namespace ui {

namespace {

// Passes its content through as its one child and adds only the value range. valueTrack() points
// into the element, so the pointer is good no longer than the element is.
class SliderTrackElement final : public Element {
 public:
  SliderTrackElement(View content, AccessibleElement::ValueTrack track)
      : content_(std::move(content)), track_(track) {}
  std::string kind() const override { return "SliderTrack"; }
  bool appendDrawKey(const Node&, std::string&) const override { return true; }  // draws nothing
  void expand(Node& n, Resolver& r) const override {
    n.children.push_back(r.child(content_, n, "0"));
  }
  const AccessibleElement::ValueTrack* valueTrack() const override { return &track_; }

 private:
  View content_;
  AccessibleElement::ValueTrack track_;
};

View platformLook(const SliderSpec& spec, double width) {
  const double knob = spec.knobDiameter;
  // The centre for value 0.5 of 0 to 1, a knob of 20 and a width of 220 is 10 + 0.5 * 200 = 110,
  // so the knob is shifted by 100. The fill is clamped because a value out of range puts p off the
  // track.
  const double p = sliderPosition(spec, spec.value, width);
  return ZStack(Alignment::leading(),
                {Capsule().fill(Color::black().opacity(0.12)).frame(width, 4),
                 Capsule().fill(Color::accent()).frame(std::max(0.0, std::min(p, width)), 4),
                 Circle()
                     .fill(Color::white())
                     .overlay(Circle().strokeBorder(Color::black().opacity(0.1), 0.5))
                     .shadow(Color::black().opacity(0.25), 2, 0, 1)
                     .frame(knob, knob)
                     .offset(p - knob / 2, 0)});
}

}  // namespace

double sliderTravel(double width, double knobDiameter) {
  // The floor of 1 keeps sliderValue from dividing by zero when the slider is no wider than its
  // knob.
  return std::max(width - knobDiameter, 1.0);
}

double sliderPosition(const SliderSpec& spec, double value, double width) {
  const double span = spec.upper - spec.lower;
  // An empty range parks the knob at the leading end instead of dividing by zero.
  if (span <= 0) return spec.knobDiameter / 2;
  return spec.knobDiameter / 2 +
         (value - spec.lower) / span * sliderTravel(width, spec.knobDiameter);
}

double sliderValue(const SliderSpec& spec, double x, double width) {
  double t = (x - spec.knobDiameter / 2) / sliderTravel(width, spec.knobDiameter);
  if (t <= 0) t = 0;
  if (t > 1) t = 1;
  const double raw = spec.lower + (spec.upper - spec.lower) * t;
  // A step of zero or less counts as no step.
  if (!spec.step || *spec.step <= 0) return raw;
  // Steps are counted from `lower`. For 0 to 10 in steps of 4, the trailing end is 2.5 steps,
  // rounds to 3 and gives 12.
  return spec.lower + std::round((raw - spec.lower) / *spec.step) * *spec.step;
}

View Slider(SliderSpec spec, SliderStyle style) {
  if (!style) style = platformLook;
  // Copied out first, because `spec` is moved from below.
  const double height = spec.height;
  const double inset = spec.knobDiameter / 2;
  const double lower = spec.lower, upper = spec.upper;
  // The gesture reads the description it was made with: the value it compares with
  // is the one this pass drew.
  auto shared = std::make_shared<const SliderSpec>(std::move(spec));
  // The value last written within this pass, so that moves before the next
  // pass compare with what the caller was told rather than what was drawn.
  auto current = std::make_shared<double>(shared->value);
  DragGesture drag{.minimumDistance = 0,
                   .onChanged =
                       [shared, current](const DragGesture::Value& v) {
                         const double next = sliderValue(*shared, v.location.x, v.size.width);
                         // Moves that snap to the same step give the same number and are not
                         // reported again.
                         if (next == *current) return;
                         *current = next;
                         if (shared->onChange) shared->onChange(next);
                       },
                   .onEnded =
                       [shared](const DragGesture::Value&) {
                         // Told on release even when the value did not change.
                         if (shared->onEnded) shared->onEnded();
                       }};
  // The width is known only at layout, so the style runs inside the reader, with its own hold on
  // the description.
  View drawn = GeometryReader([shared, style](GeometryProxy g) {
    return style(*shared, g.size.width).frame(g.size.width, g.size.height, Alignment::leading());
  });
  return sliderTrack(gesture(drawn.frame(std::nullopt, height), std::move(drag)), lower, upper,
                     inset);
}

// With an inset of 10 and a frame 220 wide, `lower` lies at 10 and `upper` at 210.
View sliderTrack(View content, double lower, double upper, double inset) {
  return View(std::make_shared<const SliderTrackElement>(
      std::move(content), AccessibleElement::ValueTrack{lower, upper, inset}));
}

}  // namespace ui
