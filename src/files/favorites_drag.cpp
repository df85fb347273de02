/*
 * Follows a drag over the favourites row and decides where its items would land. update() turns
 * the pointer into a target without changing anything; propose() commits a gap at once but a newly
 * entered tile only after a rest; commit() sets target and gapIndex, from which shownTiles()
 * builds the preview. update() in turn measures against that preview, so a commit can change what
 * the next pointer position means.
 */
#include "files/favorites_drag.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "base/main_thread.h"
#include "base/main_thread_release.h"
#include "platform/events.h"
#include "platform/platform.h"

namespace strandle {

namespace {

bool isTile(const std::optional<FavoriteTarget>& t, const std::string& id) {
  if (!t) return false;
  const auto* tile = std::get_if<FavoriteTarget::Tile>(&t->value);
  return tile && tile->id == id;
}

}  // namespace

FavoritesDrag::~FavoritesDrag() {
  expectMainThread("FavoritesDrag.deinit");
  wait_.cancel();
}

std::shared_ptr<FavoritesDrag> FavoritesDrag::make() {
  return base::makeMainThreadShared<FavoritesDrag>();
}

void FavoritesDrag::begin(std::vector<FavoriteItem> dragged, bool own) {
  expectMainThread("FavoritesDrag.begin");
  items.set(std::move(dragged));
  isOwn = own;
  isActive = (platform::Platform::current().events().pressedMouseButtons() & 1) != 0;
  // Preview names repeat from drag to drag, so a frame left from an earlier "drop:0" would
  // otherwise be taken for the new one.
  std::erase_if(frames, [](const auto& entry) { return entry.first.starts_with("drop:"); });
}

// Picks the gap to stay with: the target if it is a gap, else the last gap committed, else the end
// of the row.
FavoriteTarget FavoritesDrag::held(const std::vector<FavoriteTile>& tiles) const {
  if (target.get() && std::holds_alternative<FavoriteTarget::Gap>(target.get()->value))
    return *target.get();
  if (gapIndex.get()) return FavoriteTarget::gap(*gapIndex.get());
  return FavoriteTarget::gap(static_cast<int>(tiles.size()));
}

FavoriteTarget FavoritesDrag::update(base::Point pointer,
                                     const std::vector<FavoriteTile>& tiles) const {
  expectMainThread("FavoritesDrag.update");
  const double x = pointer.x;
  const double y = pointer.y;
  std::set<std::string> dragged;
  for (const FavoriteItem& item : *items) dragged.insert(item.id());
  std::map<std::string, int> indices;
  for (std::size_t i = 0; i < tiles.size(); ++i) indices.emplace(tiles[i].id, static_cast<int>(i));

  for (const FavoriteTile& shown : shownTiles(tiles)) {
    const auto f = frames.find(shown.id);
    if (f == frames.end()) continue;
    const base::Rect& F = f->second;
    const auto found = indices.find(shown.id);
    const std::optional<int> j =
        found == indices.end() ? std::nullopt : std::optional<int>(found->second);
    // No index means a preview tile, absent from the real row; over it or just before it the gap
    // is kept, so the preview does not move away from under the pointer.
    if (x < F.minX()) return j ? FavoriteTarget::gap(*j) : held(tiles);
    if (!j) {
      if (x <= F.maxX()) return held(tiles);
      continue;
    }
    if (x > F.maxX()) continue;

    const FavoriteTile& tile = tiles[static_cast<std::size_t>(*j)];
    const auto remaining =
        std::count_if(tile.items.begin(), tile.items.end(),
                      [&](const FavoriteItem& i) { return !dragged.count(i.id()); });
    if (remaining == 0) return FavoriteTarget::gap(*j);
    double margin = 0.25 * F.width();
    // A tile 100 wide showing one item merges from 25 to 75, with two or more from 8 to 92. The
    // shown items are counted, so once a merge is previewed the zone widens and small movements do
    // not undo it.
    if (shown.items.size() >= 2) margin = std::min(margin, 8.0);
    if (static_cast<std::size_t>(remaining) + items->size() <= 4 && x >= F.minX() + margin &&
        x <= F.maxX() - margin) {
      if (tile.items.size() < 2) return FavoriteTarget::tile(tile.id, 1);
      // The right half adds 1 and a y up to the middle adds 2, giving slots 0 to 3; the drop caps
      // a slot beyond the items left.
      return FavoriteTarget::tile(tile.id, (x >= F.midX() ? 1 : 0) + (y <= F.midY() ? 2 : 0));
    }
    return FavoriteTarget::gap(x < F.midX() ? *j : *j + 1);
  }
  return FavoriteTarget::gap(static_cast<int>(tiles.size()));
}

void FavoritesDrag::propose(std::optional<FavoriteTarget> t) {
  expectMainThread("FavoritesDrag.propose");
  if (t) {
    if (const auto* tile = std::get_if<FavoriteTarget::Tile>(&t->value);
        tile && !isTile(target.get(), tile->id)) {
      const bool sameTileWaits = isTile(waiting, tile->id);
      waiting = t;
      // The rest already running commits the latest slot.
      if (sameTileWaits && isWaiting()) return;
      wait_.cancel();
      wait_ = base::runOnMain(rest());
      return;
    }
  }
  // Reached by a gap, by no target and by a tile already targeted; a waiting tile must be given up
  // first, or its rest would later replace this choice.
  wait_.cancel();
  waiting.reset();
  if (t == target.get()) return;
  ui::withAnimation(targetAnimation(), [&] { commit(t); });
}

base::Task<void> FavoritesDrag::rest() {
  co_await base::sleep(base::Seconds(kRest));
  // A cancelled rest (a newer target, the drop's end, the row gone) commits
  // nothing; nothing of the drag is touched before this check.
  if (base::isCancelled()) co_return;
  const std::optional<FavoriteTarget> t = waiting;
  ui::withAnimation(targetAnimation(), [&] { commit(t); });
}

void FavoritesDrag::commit(std::optional<FavoriteTarget> t) {
  // A tile target leaves gapIndex alone: held() falls back on it and the preview keeps that gap
  // open.
  target.set(t);
  if (!t) {
    gapIndex.set(std::nullopt);
  } else if (const auto* gap = std::get_if<FavoriteTarget::Gap>(&t->value)) {
    gapIndex.set(gap->index);
  }
}

std::vector<FavoriteTile> FavoritesDrag::shownTiles(
    const std::vector<FavoriteTile>& favorites) const {
  if (!target.get()) return favorites;
  return FavoriteTile::previewDrop(*items, *target.get(), *gapIndex, favorites);
}

}  // namespace strandle
