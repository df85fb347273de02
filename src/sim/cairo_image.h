#pragma once
// Turns a cairo drawing of the simulated Mac (an app icon, a file icon, a
// thumbnail, a menu) into the image the platform hands out, and back. Free function,
// any thread; the surface stays the caller's.

#include <cairo.h>

#include "platform/image.h"

namespace sim {

// The pixels of an ARGB32 `surface`.
platform::ImageRef imageOf(cairo_surface_t* surface);
// A surface holding the image's pixels, for drawing it; the caller destroys it.
cairo_surface_t* surfaceOf(const platform::Image& image);

}  // namespace sim
