#pragma once
// Which screens are taken by full screen: those whose current Space is a
// full-screen Space, and those that an on-screen window covers exactly.
// Screen frames, not window frames.

#include <vector>

#include "base/geometry.h"

namespace strandle {

struct FullScreenState {
  std::vector<base::Rect> spaces;
  std::vector<base::Rect> windows;
  friend bool operator==(const FullScreenState&, const FullScreenState&) = default;
};

}  // namespace strandle
