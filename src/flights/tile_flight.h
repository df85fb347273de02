#pragma once
// The two short flights of a file's icon on the favourites row, as values:
// the picture's first frame and opacity, then its legs, each animating
// frame and opacity to a target in a time with a curve. A drop falls from
// above a tile, fading in, then shrinks into the tile's middle fading out;
// a fly-up grows to three and a half tiles while it rises and fades.
// Rectangles are in screen coordinates (origin bottom left, y up).

#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/workspace.h"

namespace strandle {

struct TileFlight {
  enum class Curve { easeIn, easeOut, linear };
  struct Leg {
    base::Rect frame;
    double opacity = 1;
    double duration = 0;
    Curve curve = Curve::linear;
    friend bool operator==(const Leg&, const Leg&) = default;
  };
  enum class Kind { intoTile, upFromTile };

  Kind kind = Kind::intoTile;
  platform::Icon icon;
  base::Rect start;
  double startOpacity = 1;
  std::vector<Leg> legs;

  // The drop into the tile rectangle T.
  static TileFlight intoTile(platform::Icon icon, base::Rect T);
  // The drop's last leg, into the middle of the tile.
  static Leg shrinkLeg(base::Rect middle);
  // The flight up out of the tile rectangle R.
  static TileFlight upFromTile(platform::Icon icon, base::Rect R);
  double duration() const;
};

}  // namespace strandle
