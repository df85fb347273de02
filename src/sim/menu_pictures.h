#pragma once
// How the simulated Mac draws a menu it shows: a rounded panel in the
// system's appearance (light, or dark with light text) with a row per item
// (22 points, a separator 11, 5 above and below), the item's image (a
// picture at its image size, or a symbol) before its title, a chevron for a
// submenu, and an item's view drawn by the view itself, in the menu's
// appearance, across the panel's width at the view's height. What those
// views draw to be read or told apart (their ink) is measured against what
// lies beneath it, as the ink of the program's windows is. Free functions,
// main thread (an item view is the program's).

#include <vector>

#include "platform/appearance.h"
#include "platform/image.h"
#include "platform/menus.h"
#include "ui/ink.h"

namespace sim {

inline constexpr double kMenuScale = 2;       // pixels a point of a menu's picture
inline constexpr double kMenuMinWidth = 200;  // points
inline constexpr double kMenuInset = 5;       // points above and below the rows

struct MenuPicture {
  platform::ImageRef picture;
  // The ink of the items' views, frames in points from the picture's top left.
  std::vector<ui::InkSample> ink;
};

// The picture of a menu showing these items, in order, in `appearance`.
MenuPicture drawMenu(const std::vector<const platform::MenuItem*>& items,
                     platform::Appearance appearance);

// The top of each item's row in the picture, in points from the top.
std::vector<double> menuRowTops(const std::vector<const platform::MenuItem*>& items);

}  // namespace sim
