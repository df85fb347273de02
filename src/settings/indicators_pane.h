#pragma once
// The Indicators pane: the colours of the running dots under apps on the
// display the pointer is on and under apps on the other displays, each
// chosen from a row of swatches (the first is the standard colour: picking
// it removes the stored colour) or freely in the system colour panel; and
// the header's actions that copy both colours as text and put both back.
// The colours live in the look; the pane keeps only which row the colour
// panel edits, the header only whether it just copied. Main thread.

#include <optional>
#include <string>
#include <vector>

#include "stores/bar_look.h"
#include "ui/view.h"

namespace strandle {

// "#RRGGBB" of a colour, each component limited to 0…1.
std::string hexText(const RGBA& rgba);
// "#009BFE" (short) or "#009BFE, sRGB 0.000 0.608 0.996" (long); an opacity
// below 1 adds " · 60%" or ", opacity 60%".
std::string colorDescription(const RGBA& rgba, bool isShort);
// Whether two colours agree within half a step of 1/255 in every component.
bool sameColor(const RGBA& a, const RGBA& b);
// What "Copy as Text" puts on the pasteboard for the look's colours.
std::string dotColorsCopyText(const BarLook& look);

// The swatches of the two rows, the standard colour first.
const std::vector<RGBA>& thisDisplaySwatches();
const std::vector<RGBA>& otherDisplaysSwatches();

struct IndicatorsPane {
  BarLook* look;

  ui::View body() const;
};

// The header's "Copy as Text" and, while a colour is stored, "Reset".
struct DotColorActions {
  static constexpr double kCopiedSeconds = 1.5;
  BarLook* look;

  ui::View body() const;
};

}  // namespace strandle
