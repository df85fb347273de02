#pragma once
// The favourites row of one bar: the model's favourite tiles left to right,
// a tile of one item as a single icon, a tile of two to four as a 2×2 box of
// small icons. An icon opens its file (a picture of it flies up out of the
// tile) or toggles its folder's stack panel, shows its name in the title
// bubble, offers its menu on a right click, can be dragged out, carries a
// download ring while files arrive and bounces when one lands. The whole
// row takes dropped files: while a drop hovers it shows where the items
// would land, from the bar's `FavoritesDrag`.
//
// A value built by the bar view with the bar's drag state; it reads the
// model and redraws when what it read changes. Frames it stores or hands on
// are screen rectangles. Main thread.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "files/favorite_tile.h"
#include "files/file_progress.h"
#include "platform/menus.h"
#include "ui/view.h"

namespace strandle {

struct BarServices;
class DockStore;
class FavoritesDrag;

struct FavoritesView {
  // The last screen frame of each item icon by path; writing it redraws nothing.
  struct ItemFrames {
    std::map<std::string, base::Rect> rects;
  };

  DockStore* store = nullptr;
  const BarServices* app = nullptr;
  base::Rect barFrame;
  double iconSize = 0;
  double cellSize = 0;
  // Between tiles; less only in a bar too crowded for its row at full size.
  double spacing = 6;
  std::shared_ptr<FavoritesDrag> drag;
  ui::Namespace icons{"favoriteIcons"};
  // Set while the body is built (view state).
  std::shared_ptr<ItemFrames> itemFrames;

  ui::View body() const;

  ui::View cell(const FavoriteTile& tile) const;
  ui::View box(const std::string& id, const std::vector<FavoriteItem>& items) const;
  ui::View itemTile(const FavoriteItem& item, bool isSmall, double size) const;
  bool isDraggedOut(const FavoriteItem& item) const;

  void open(const FavoriteItem& item, base::Rect frame) const;
  void hover(const FavoriteItem& item, bool inside, base::Rect frame) const;
  std::optional<platform::Menu> menu(const FavoriteItem& item) const;
  ui::DragItem dragProvider(const FavoriteItem& item) const;
  void land(const std::optional<FileProgress::Landing>& landing, const FavoriteItem& item,
            double size) const;

  // A frame of the bar's content (origin top left, y down) on screen.
  base::Rect screenRect(base::Rect g) const;
  // The ring's tint: the running-dot colour, else the default blue.
  ui::Color ringTint() const;
};

}  // namespace strandle
