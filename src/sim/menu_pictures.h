#pragma once
// How the simulated Mac draws a menu it shows: a light rounded panel with a
// row per item (22 points, a separator 11, 5 above and below), the item's
// image (a picture at its image size, or a symbol) before its title, a
// chevron for a submenu, and an item's view drawn by the view itself across
// the panel's width at the view's height. Free functions, main thread (an
// item view is the program's).

#include <vector>

#include "platform/image.h"
#include "platform/menus.h"

namespace sim {

inline constexpr double kMenuScale = 2;       // pixels a point of a menu's picture
inline constexpr double kMenuMinWidth = 200;  // points
inline constexpr double kMenuInset = 5;       // points above and below the rows

// The picture of a menu showing these items, in order.
platform::ImageRef drawMenu(const std::vector<const platform::MenuItem*>& items);

// The top of each item's row in the picture, in points from the top.
std::vector<double> menuRowTops(const std::vector<const platform::MenuItem*>& items);

}  // namespace sim
