#include "clipboard/ruled_paper.h"

namespace strandle {

std::vector<double> RuledPaper::rules(double height) const {
  std::vector<double> out;
  if (pitch <= 0) return out;
  for (double y = firstRule; y < height - bottomMargin; y += pitch) out.push_back(y);
  return out;
}

ui::Color RuledPaper::paperColor(bool dark) {
  return dark ? ui::Color::rgb(0.24, 0.23, 0.21) : ui::Color::rgb(1.0, 0.99, 0.93);
}

ui::Color RuledPaper::ruleColor(bool dark) {
  return dark ? ui::Color::white().opacity(0.07) : ui::Color::rgb(0.45, 0.62, 0.85, 0.25);
}

ui::View RuledPaper::body() const {
  const RuledPaper paper = *this;
  return ui::GeometryReader([paper](ui::GeometryProxy proxy) {
    std::vector<ui::View> layers{
        ui::ColorView(paperColor(paper.dark)).frame(proxy.size.width, proxy.size.height)};
    for (const double y : paper.rules(proxy.size.height))
      layers.push_back(ui::Rectangle()
                           .fill(ruleColor(paper.dark))
                           .frame(proxy.size.width, kRuleWidth)
                           .offset(0, y - kRuleWidth / 2));
    return ui::ZStack(ui::Alignment::topLeading(), std::move(layers));
  });
}

}  // namespace strandle
