#pragma once
// The ruled paper behind a text card: the paper's colour, and thin rules
// across the full width from `firstRule` down, one every `pitch` points,
// that stop `bottomMargin` points above the bottom (the footer's row). The
// card puts each rule one point under a baseline of its text.

#include <vector>

#include "ui/view.h"

namespace strandle {

struct RuledPaper {
  double pitch = 1;
  double firstRule = 0;
  double bottomMargin = 0;
  bool dark = false;  // the dark colour scheme

  // Where the rules lie on paper of `height`: firstRule, + pitch, … while
  // below height − bottomMargin.
  std::vector<double> rules(double height) const;

  static ui::Color paperColor(bool dark);
  static ui::Color ruleColor(bool dark);
  static constexpr double kRuleWidth = 0.75;

  ui::View body() const;
};

}  // namespace strandle
