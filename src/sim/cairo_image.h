#pragma once
// Turns a square cairo drawing of the simulated Mac (an app icon, a file
// icon, a thumbnail) into the image the platform hands out. Free function,
// any thread; the surface stays the caller's.

#include <cairo.h>

#include "platform/image.h"

namespace sim {

// The pixels of a square ARGB32 `surface` of `pixels` on a side.
platform::ImageRef imageOf(cairo_surface_t* surface, int pixels);

}  // namespace sim
