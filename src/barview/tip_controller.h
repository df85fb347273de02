#pragma once
// The tips shown over parts of the bar. For now it reads its two settings,
// "showsTips" and "tipsShown", keeps the island of every bar in the island
// look (tip panels stand beside it) and the tip last armed, and shows
// nothing.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"

namespace strandle {

// The parts of the bar that have a tip, in this order.
enum class BarTip : int { pinnedApps, backgroundApps, favorites, tools };

class TipController {
 public:
  TipController();
  TipController(const TipController&) = delete;
  TipController& operator=(const TipController&) = delete;

  bool showsTips = true;
  std::vector<std::string> tipsShown;

  // The pointer came over a part of the bar with a tip (`frame`: screen).
  void pointerEntered(BarTip tip, base::Rect frame);
  // Keeps `island` (screen frame) for the bar whose frame is `bar`, or
  // forgets that bar's island when none is given.
  void setIsland(std::optional<base::Rect> island, base::Rect bar);

  // The islands kept, as (island, bar frame).
  std::vector<std::pair<base::Rect, base::Rect>> islands;
  // The tip armed last, with its frame.
  std::optional<std::pair<BarTip, base::Rect>> armed;
};

}  // namespace strandle
