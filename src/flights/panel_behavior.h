#pragma once
// What every panel the flights draw in shares with the window server: it
// stands on every Space beside full-screen windows, out of the window cycle,
// and appears and goes without an animation of its own.

#include <cstdint>

#include "ui/window.h"

namespace strandle {

inline constexpr unsigned kNoAnimation = 2;
inline constexpr std::uint64_t kEverySpaceBeside =
    ui::CollectionBehavior::canJoinAllSpaces | ui::CollectionBehavior::stationary |
    ui::CollectionBehavior::ignoresCycle | ui::CollectionBehavior::fullScreenAuxiliary;

}  // namespace strandle
