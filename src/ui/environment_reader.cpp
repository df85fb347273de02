// Views that read their environment: the reader, and colours given per
// colour scheme.

#include "ui/element_support.h"

namespace ui {

namespace {

// Content sees only these two values of the environment. The flag is turned round: `disabled` set
// gives `isEnabled` false.
EnvironmentValues valuesOf(const Environment& env) {
  return {.colorScheme = env.colorScheme, .isEnabled = !env.disabled};
}

class EnvironmentReaderElement final : public Element {
 public:
  explicit EnvironmentReaderElement(std::function<View(const EnvironmentValues&)> content)
      : content_(std::move(content)) {}
  std::string kind() const override { return "EnvironmentReader"; }
  // Content runs at each expansion, not when the reader is made, so it sees the environment its
  // node has then.
  void expand(Node& n, Resolver& r) const override {
    n.children.push_back(r.child(content_(valuesOf(n.env)), n, "0"));
  }
  // Sizes as its content does, which is compared as a child.
  bool sizesLike(const Element&) const override { return true; }
  bool appendDrawKey(const Node&, std::string&) const override { return true; }

 private:
  // Must hold a callable: expand calls it unchecked, and an empty std::function throws.
  std::function<View(const EnvironmentValues&)> content_;
};

}  // namespace

View EnvironmentReader(std::function<View(const EnvironmentValues&)> content) {
  return make<EnvironmentReaderElement>(std::move(content));
}

// The inner ColorView gets the colour resolved for one scheme and so picks another overload;
// calling this one again would nest readers without end.
View ColorView(DynamicColor color) {
  return EnvironmentReader(
      [color](const EnvironmentValues& env) { return ColorView(color.resolve(env.colorScheme)); });
}

View ShapeView::fill(DynamicColor color) const {
  // A copy, since the lambda runs at expansion, when the shape this was called on may be gone.
  const ShapeView shape = *this;
  return EnvironmentReader([shape, color](const EnvironmentValues& env) {
    return shape.fill(Paint(color.resolve(env.colorScheme)));
  });
}

View ShapeView::stroke(DynamicColor color, StrokeStyle style) const {
  const ShapeView shape = *this;
  return EnvironmentReader([shape, color, style](const EnvironmentValues& env) {
    return shape.stroke(Paint(color.resolve(env.colorScheme)), style);
  });
}

View ShapeView::stroke(DynamicColor color, double lineWidth) const {
  // The other fields of the style keep their defaults.
  return stroke(color, StrokeStyle{.lineWidth = lineWidth});
}

View ShapeView::strokeBorder(DynamicColor color, double lineWidth) const {
  const ShapeView shape = *this;
  return EnvironmentReader([shape, color, lineWidth](const EnvironmentValues& env) {
    return shape.strokeBorder(Paint(color.resolve(env.colorScheme)), lineWidth);
  });
}

}  // namespace ui
