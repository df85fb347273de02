#pragma once
// The ruled paper behind a text card: the paper's colour, and thin rules
// across the full width from `firstRule` down, one every `pitch` points,
// that stop `bottomMargin` points above the bottom (the footer's row). The
// card puts each rule one point under a baseline of its text. The colours
// are the environment's colour scheme's.

#include <vector>

#include "ui/view.h"

namespace strandle {

struct RuledPaper {
  double pitch = 1;
  double firstRule = 0;
  double bottomMargin = 0;

  // Where the rules lie on paper of `height`: firstRule, + pitch, … while
  // below height − bottomMargin.
  std::vector<double> rules(double height) const;

  static constexpr ui::DynamicColor kPaperColor{ui::Color::rgb(1.0, 0.99, 0.93),
                                                ui::Color::rgb(0.24, 0.23, 0.21)};
  static constexpr ui::DynamicColor kRuleColor{ui::Color::rgb(0.45, 0.62, 0.85, 0.25),
                                               ui::Color::white(1, 0.07)};
  static constexpr double kRuleWidth = 0.75;

  ui::View body() const;
};

}  // namespace strandle
