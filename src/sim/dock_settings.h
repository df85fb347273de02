#pragma once
// How the Dock takes its settings: tile sizes in pixels to a hundredth, and
// only the edges and places along them it knows.

#include <cstdint>

namespace sim {

// A tile size from the Dock's 0-to-1 scale in pixels, 16 to 128, to a
// hundredth: 53 px stays 53, not 53.0000014.
double dockTilePixels(double scale);
// The bottom, left or right edge (2, 3, 4) and a place along it from 0 (the
// system's choice) to 3 (the end).
bool isDockEdge(std::int32_t orientation, std::int32_t pinning);

}  // namespace sim
