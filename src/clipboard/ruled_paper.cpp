/*
 * Computes where the rules lie for a given height and draws them as thin rectangles over the
 * paper's colour.
 */
#include "clipboard/ruled_paper.h"

namespace strandle {

std::vector<double> RuledPaper::rules(double height) const {
  std::vector<double> out;
  // Without a positive pitch the loop below would never advance.
  if (pitch <= 0) return out;
  for (double y = firstRule; y < height - bottomMargin; y += pitch) out.push_back(y);
  return out;
}

ui::View RuledPaper::body() const {
  const RuledPaper paper = *this;
  return ui::GeometryReader([paper](ui::GeometryProxy proxy) {
    std::vector<ui::View> layers{
        ui::ColorView(kPaperColor).frame(proxy.size.width, proxy.size.height)};
    // Moved up by half its thickness, each rule is centred on y: at 20 it covers 19.625 to 20.375.
    for (const double y : paper.rules(proxy.size.height))
      layers.push_back(ui::Rectangle()
                           .fill(kRuleColor)
                           .frame(proxy.size.width, kRuleWidth)
                           .offset(0, y - kRuleWidth / 2));
    return ui::ZStack(ui::Alignment::topLeading(), std::move(layers));
  });
}

}  // namespace strandle
