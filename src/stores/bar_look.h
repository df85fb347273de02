#pragma once
// How the bars look: full width or island, the kind and blur of the glass,
// the island's shape, the colours of the running dots, the tools on the bar
// and whether the Trash is shown. One instance, read from the user defaults
// at start; each property is observable, and its setter stores and writes
// every value it is given but tells observers only when the value changed.
// The defaults are not watched: a change made by another process shows at
// the next start.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "base/observable.h"
#include "stores/bar_mode.h"

namespace strandle {

enum class BarStyle { bar, island };
enum class GlassKind { clear, regular };

std::string_view rawValue(BarStyle style);
std::string_view rawValue(GlassKind kind);

// Red, green, blue and alpha, 0 to 1.
using RGBA = std::array<double, 4>;

class BarLook {
 public:
  BarLook();
  BarLook(const BarLook&) = delete;
  BarLook& operator=(const BarLook&) = delete;

  base::Observable<BarStyle> style;
  base::Observable<GlassKind> glass;
  base::Observable<double> glassBlur;        // points
  base::Observable<double> islandRoundness;  // 0 square corners, 1 half circles
  base::Observable<double> islandInset;      // points above and below the island
  base::Observable<double> islandPadding;    // points between the ends and the icons
  // Running dots of apps on the bar's own display and on other displays;
  // none: the bar content's own colours.
  base::Observable<std::optional<RGBA>> dotColor;
  base::Observable<std::optional<RGBA>> dotGray;
  // In canonical order, without repeats, always holding `settings`.
  base::Observable<std::vector<BarTool>> tools;
  base::Observable<bool> showsTrash;

  // Every tool of `tools` in canonical order, and `settings` in any case.
  static std::vector<BarTool> normalizedTools(const std::vector<BarTool>& tools);
  // Puts a tool on the bar or takes it off; `settings` always stays.
  void setTool(BarTool tool, bool isOn);
};

}  // namespace strandle
