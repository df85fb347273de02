#pragma once
// The digits of a whole number that the settings window shows, written from
// the real itself: a stored size or colour component, once scaled or
// rounded, may lie past what a 64-bit integer holds, and is shown as it is
// ("10000000000000000000" for 1e19). Values only.

#include <string>

namespace strandle {

// `whole` (a real with no fraction) in decimal digits; -0 reads as 0.
std::string wholeNumberText(double whole);

}  // namespace strandle
