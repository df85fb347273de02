#pragma once
// The drop state of one bar's favourites row while something is dragged over
// it: the dragged items, where a drop would land now (a gap between tiles or
// a slot of a tile) and the last gap, the tiles' screen frames as the row
// drew them, and the short rest that keeps a tile from becoming the target
// until the pointer has stayed on it. The bar view makes one per bar and
// keeps it for the bar's life; the row's drop delegate drives it and the row
// draws from it. Frames and the pointer are in screen coordinates (origin
// bottom left, y up). Main thread only: the closures of the row's views hold
// it, and a shared one made with make() is cleaned up on the main thread
// wherever its last reference goes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/observable.h"
#include "base/task.h"
#include "files/favorite_tile.h"
#include "ui/animation.h"

namespace strandle {

class FavoritesDrag {
 public:
  // How long the pointer rests on a tile before the tile becomes the target.
  static constexpr double kRest = 0.15;

  FavoritesDrag() = default;
  FavoritesDrag(const FavoritesDrag&) = delete;
  FavoritesDrag& operator=(const FavoritesDrag&) = delete;
  ~FavoritesDrag();
  static std::shared_ptr<FavoritesDrag> make();

  // Where a drop would land now; none while no drop hovers.
  base::Observable<std::optional<FavoriteTarget>> target;
  // The last gap that was the target; kept while a tile is the target.
  base::Observable<std::optional<int>> gapIndex;
  base::Observable<std::vector<FavoriteItem>> items;
  // The dragged item is a favourite of the row.
  bool isOwn = false;
  // Tile id → the tile's screen frame as drawn (not observed).
  std::map<std::string, base::Rect> frames;
  // The left button was down when the drop began: targets are worked out.
  bool isActive = false;
  // A tile target waiting for the rest to pass.
  std::optional<FavoriteTarget> waiting;

  // A drop entered the row.
  void begin(std::vector<FavoriteItem> dragged, bool own);
  // Where a drop at `pointer` would land on `tiles` (the favourites).
  FavoriteTarget update(base::Point pointer, const std::vector<FavoriteTile>& tiles) const;
  // Makes `t` the target: a gap or none at once, another tile after the rest.
  void propose(std::optional<FavoriteTarget> t);
  // The tiles the row draws: the favourites, or the drop's preview on them.
  std::vector<FavoriteTile> shownTiles(const std::vector<FavoriteTile>& favorites) const;
  // Whether the rest timer runs (tests, the dump).
  bool isWaiting() const { return wait_.isValid() && !wait_.isFinished() && !wait_.isCancelled(); }

  // The spring the target changes in.
  static ui::Animation targetAnimation() { return ui::Animation::spring(0.22, 0.85, 0); }

 private:
  void commit(std::optional<FavoriteTarget> t);
  FavoriteTarget held(const std::vector<FavoriteTile>& tiles) const;
  base::Task<void> rest();

  base::TaskHandle<void> wait_;
};

}  // namespace strandle
