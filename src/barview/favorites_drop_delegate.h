#pragma once
// The drop delegate of a bar's favourites row. Files dragged over the row,
// or a favourite dragged within it, are tracked in the bar's
// `FavoritesDrag` (which shows where they would land, taking a tile only
// after a short rest); the drop puts them into the favourites there. Files
// of which nothing could be read while they passed go in at the same place
// once the drag's providers have handed their locations over. App icons are
// not taken. Main thread.

#include <memory>

#include "ui/view.h"

namespace strandle {

class DockStore;
class FavoritesDrag;

struct FavoritesDropDelegate {
  DockStore* store = nullptr;
  std::shared_ptr<FavoritesDrag> drag;

  ui::DropDelegate delegate() const;
};

}  // namespace strandle
