#pragma once
// How another app's window looks, inside its outline: a body tinted with
// its app's colour, a title bar with the three buttons and its title. The
// window server's pictures of a window and the pictures of the screens both
// draw it with this, so that a window looks the same on the screen and in
// its picture.

#include <cstdint>
#include <string_view>

#include "base/geometry.h"
#include "ui/color.h"

typedef struct _cairo cairo_t;

namespace sim {

// The body of a window of an app whose colour is `appColour` (0xAARRGGBB):
// a window's white, tinted with it.
ui::Color windowBodyColour(std::uint32_t appColour);

// Draws the window's face into `at` (points, y down, in `cr`'s user space),
// over whatever lies there.
void drawWindowFace(cairo_t* cr, const base::Rect& at, std::string_view title,
                    std::uint32_t appColour);

}  // namespace sim
