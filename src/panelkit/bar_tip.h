#pragma once
// The four parts of the bar that explain themselves with a tip, and what
// each tip says. Every tip ends with the same note on turning tips off.

#include <string_view>

namespace strandle {

// In this order.
enum class BarTip : int { pinnedApps, backgroundApps, favorites, tools };

inline constexpr BarTip kAllBarTips[] = {BarTip::pinnedApps, BarTip::backgroundApps,
                                         BarTip::favorites, BarTip::tools};

std::string_view title(BarTip tip);
std::string_view text(BarTip tip);
// The note under every tip's text, followed by the "gearshape" symbol.
std::string_view tipNote();

}  // namespace strandle
