#pragma once
// The tips shown over parts of the bar. For now it reads its two settings,
// "showsTips" and "tipsShown", and shows nothing.

#include <string>
#include <vector>

namespace strandle {

class TipController {
 public:
  TipController();
  TipController(const TipController&) = delete;
  TipController& operator=(const TipController&) = delete;

  bool showsTips = true;
  std::vector<std::string> tipsShown;
};

}  // namespace strandle
