/*
 * Draws the favourites as a row of tiles and passes clicks, hovers, menus and drags on them to the
 * model, the stacks and the previews. A change in an observed value draws the row again from the
 * arrangement the drag state gives, with a cell showing one item, a small grid or an empty gap.
 * Layout then reports frames back, turned into screen coordinates: tile frames go to the drag
 * state, item frames to the row's own kept state, where a landing looks up its goal. The closures
 * work on copies of the row, so both records are reached through shared pointers.
 */
#include "barview/favorites_view.h"

#include "barview/app_icons.h"
#include "barview/bar_services.h"
#include "barview/download_ring.h"
#include "barview/drop_delegates.h"
#include "barview/favorites_drop_delegate.h"
#include "barview/tile_view.h"
#include "base/main_thread.h"
#include "files/favorites_drag.h"
#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "panelkit/bar_tip.h"
#include "panelkit/menu_trigger.h"
#include "platform/platform.h"
#include "previews/preview_controller.h"
#include "stacks/stack_controller.h"
#include "stacks/stack_menus.h"
#include "stores/bar_look.h"

namespace strandle {

namespace {

// Whatever the row reads tells it to draw again.
std::shared_ptr<void> observe(const FavoritesView& row, std::function<void()> invalidate) {
  // The vector owns the subscriptions and goes back as an untyped handle, so they last as long as
  // the caller keeps that handle.
  auto subscriptions = std::make_shared<std::vector<base::Subscription>>();
  const auto redraw = [invalidate](auto&&...) { invalidate(); };
  const auto on = [&](auto& value) { subscriptions->push_back(value.observe(redraw)); };
  DockStore& store = *row.store;
  on(store.favorites);
  on(store.finderIcons.images);
  on(store.fileProgress.statuses);
  on(store.fileProgress.landings);
  on(row.drag->target);
  on(row.drag->gapIndex);
  on(row.drag->items);
  on(row.app->stacks.model.stack);
  on(row.app->look.dotColor);
  return subscriptions;
}

// Returns a copy, so the result does not depend on the entry staying in the map.
std::optional<FileProgress::Landing> landingOf(const DockStore& store, const std::string& path) {
  const auto& landings = *store.fileProgress.landings;
  const auto it = landings.find(path);
  return it == landings.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace

// Layout measures y downwards from the bar's top, the screen upwards, so the rectangle's bottom
// edge gives its screen y. With the bar's minX 100 and maxY 80, a rectangle at (10, 5) sized 40 by
// 40 lands at (110, 35).
base::Rect FavoritesView::screenRect(base::Rect g) const {
  return {barFrame.minX() + g.minX(), barFrame.maxY() - g.maxY(), g.width(), g.height()};
}

// The look's dot colour when one is set, else a fixed blue.
ui::Color FavoritesView::ringTint() const {
  if (const auto& c = app->look.dotColor.get())
    return ui::Color::rgb((*c)[0], (*c)[1], (*c)[2], (*c)[3]);
  return ui::Color::rgb(0, 155.0 / 255, 254.0 / 255, 1);
}

ui::View FavoritesView::body() const {
  const FavoritesView self = *this;
  return ui::Observing(
      [self](std::function<void()> invalidate) { return observe(self, invalidate); },
      [self] {
        return ui::WithState<std::shared_ptr<ItemFrames>>(
            std::make_shared<ItemFrames>(), [self](ui::State<std::shared_ptr<ItemFrames>> frames) {
              // The kept frames go into this copy before any cell is built, because the cells'
              // closures copy the row they are called on and would otherwise miss them.
              FavoritesView row = self;
              row.itemFrames = frames.get();
              const std::vector<FavoriteTile> shown = row.drag->shownTiles(*row.store->favorites);
              std::vector<ui::View> cells;
              for (const FavoriteTile& tile : shown) cells.push_back(row.cell(tile).id(tile.id));
              return ui::HStack({.spacing = row.spacing, .alignment = ui::Alignment::center()},
                                std::move(cells))
                  .contentShape(ui::Shape::rectangle())
                  .onDrop({droptype::kFileURL, droptype::kText},
                          FavoritesDropDelegate{row.store, row.drag}.delegate())
                  .accessibilityIdentifier("favorites");
            });
      });
}

// Compares by path and only while the drag has a target; without one the item is drawn in its
// place again. A file dragged in from elsewhere counts too if its path is already a favourite's.
bool FavoritesView::isDraggedOut(const FavoriteItem& item) const {
  if (!drag->target.get()) return false;
  const std::string path = item.id();
  return std::any_of(drag->items->begin(), drag->items->end(),
                     [&](const FavoriteItem& i) { return i.id() == path; });
}

ui::View FavoritesView::cell(const FavoriteTile& tile) const {
  ui::View content;
  if (tile.items.size() >= 2) {
    content = box(tile.id, tile.items);
  } else if (tile.items.size() == 1 && !isDraggedOut(tile.items.front())) {
    content = itemTile(tile.items.front(), false, iconSize);
  } else {
    // Reached for a tile without items or one whose only item is being dragged. The clear area
    // holds the place open: 64 by 62 for an icon size of 50.
    content = ui::ColorView(ui::Color::clear()).frame(1.28 * iconSize, 1.24 * iconSize);
  }
  // The drag state finds the drop target from these frames.
  const FavoritesView self = *this;
  // Copied because the closure can run after the tile, a reference into the list built for this
  // drawing, is gone.
  const std::string id = tile.id;
  return content.onGeometryChange([self, id](base::Rect g) {
    expectMainThread("FavoritesView.cellFrame");
    self.drag->frames[id] = self.screenRect(g);
  });
}

// Two columns with gaps of 2, in a frame with room for two rows, thus four items. A cell size of
// 24 gives a side of 50 and icons of 20.
ui::View FavoritesView::box(const std::string& id, const std::vector<FavoriteItem>& items) const {
  const double c = cellSize;
  std::vector<ui::View> cells;
  for (const FavoriteItem& item : items) {
    // A dragged item leaves a faint square in its cell, so the others do not move up.
    const ui::View v = isDraggedOut(item)
                           ? ui::View(ui::RoundedRectangle(0.25 * c).fill(
                                          ui::DynamicColor::primaryLabel().withAlpha(0.1)))
                                 .frame(c, c)
                           : itemTile(item, true, c - 4);
    cells.push_back(v.id(item.id()));
  }
  const auto& target = drag->target.get();
  // Null both when there is no target and when the target is not a tile; the darker shade needs a
  // tile target with this box's id.
  const auto* onto = target ? std::get_if<FavoriteTarget::Tile>(&target->value) : nullptr;
  const double shade = onto && onto->id == id ? 0.12 : 0.05;
  return ui::LazyVGrid({ui::GridItem::fixed(c, 2), ui::GridItem::fixed(c, 2)}, 2, std::move(cells))
      .frame(2 * c + 2, 2 * c + 2, ui::Alignment::topLeading())
      .background(
          ui::RoundedRectangle(0.3 * c).fill(ui::DynamicColor::primaryLabel().withAlpha(shade)));
}

ui::View FavoritesView::itemTile(const FavoriteItem& item, bool isSmall, double size) const {
  const FavoritesView self = *this;
  const std::string path = item.id();
  const auto& open = app->stacks.model.stack.get();
  const TileView tile{
      .icon = appIconBitmap(store->finderIcons.icon(item.url())),
      .name = item.displayName(),
      .iconSize = size,
      .isSmall = isSmall,
      .isOpen = open && open->id() == path,
      .isDropTarget = false,
      .action = [self, item](base::Rect f) { self.open(item, f); },
      .hover = [self, item](bool inside, base::Rect f) { self.hover(item, inside, f); },
  };
  ui::View icon = tile.body();

  const auto& statuses = *store->fileProgress.statuses;
  const auto status = statuses.find(path);
  if (status != statuses.end()) {
    // The offsets start from the bottom trailing corner, positive being right and down. A full
    // tile of size 50 gets a ring of 21, moved by -2.8 and -2.85.
    const double d = (isSmall ? 0.62 : 0.42) * size;
    const double dx = (isSmall ? -2 : -0.14 * size) + 0.2 * d;
    const double dy = (isSmall ? -2 : -0.12 * size) + 0.15 * d;
    icon =
        icon.overlay(DownloadRing{status->second, d, ringTint()}
                         .body()
                         .offset(dx, dy)
                         .transition(ui::Transition::scaled(0.4).combined(ui::Transition::fade()))
                         .allowsHitTesting(false),
                     ui::Alignment::bottomTrailing());
  }
  const auto landing = landingOf(*store, path);
  const ui::Key landingID = landing ? ui::Key(landing->id) : ui::Key();
  // Keyed on whether a ring is present, so its coming and going is animated here, while progress
  // steps are left to the ring's own animation. The bounce below is keyed on the landing's id:
  // still for 0.34 s, up to 1.12, then back to 1.
  icon = icon.animation(ui::Animation::spring(0.25, 0.85, 0), status == statuses.end())
             .keyframeAnimator(
                 1.0, landingID,
                 ui::KeyframeTrack{{ui::LinearKeyframe(1.0, 0.34),
                                    ui::SpringKeyframe(1.12, 0.1, ui::Spring::duration(0.5, 0)),
                                    ui::SpringKeyframe(1.0, 0.35, ui::Spring::duration(0.5, 0.3))}},
                 [](double v) {
                   // Anchored at the bottom, so the icon grows upwards from its base.
                   return ui::Effects{.scale = v, .scaleAnchor = ui::UnitPoint::bottom()};
                 })
             .onGeometryChange([self, path](base::Rect g) {
               expectMainThread("FavoritesView.itemFrame");
               self.itemFrames->rects[path] = self.screenRect(g);
             })
             .onChange(
                 landingID,
                 [self, item, size] { self.land(landingOf(*self.store, item.id()), item, size); })
             .matchedGeometryEffect(path, icons)
             .onDrag([self, item] { return self.dragProvider(item); });
  const MenuTrigger menu{.makeMenu = [self, item]() { return self.menu(item); },
                         .screenRect = [self](base::Rect f) { return self.screenRect(f); }};
  return menu.over(icon);
}

void FavoritesView::open(const FavoriteItem& item, base::Rect frame) const {
  expectMainThread("FavoritesView.open");
  app->previews.dismiss();
  const base::Rect r = screenRect(frame);
  // A favourite with a stack toggles it and stops here; the others fly up and open.
  if (const StackItem* stack = item.stack()) {
    app->stacks.toggle(*stack, r);
    return;
  }
  store->animator().flyUpFromTile(store->finderIcons.icon(item.url()), r);
  (void)platform::Platform::current().workspace().openURL(item.url().absoluteString);
}

void FavoritesView::hover(const FavoriteItem& item, bool inside, base::Rect frame) const {
  expectMainThread("FavoritesView.hover");
  // With a stack open, even entering a tile takes the leaving branch, so no label is shown.
  if (inside && !app->stacks.model.stack.get())
    app->previews.labelHovered(screenRect(frame), item.displayName(), LabelMark::bookmark,
                               BarTip::favorites);
  else
    app->previews.iconLeft();
}

std::optional<platform::Menu> FavoritesView::menu(const FavoriteItem& item) const {
  app->previews.dismiss();
  if (const StackItem* stack = item.stack()) return folderFavoriteMenu(*stack, *store);
  return fileFavoriteMenu(item.url(), item.id(), *store);
}

ui::DragItem FavoritesView::dragProvider(const FavoriteItem& item) const {
  expectMainThread("FavoritesView.drag");
  app->previews.dismiss();
  app->stacks.close();
  return store->favoriteItemProvider(item);
}

// Runs when the landing id changes, which includes the landing being removed; then there is
// nothing to fly. An item whose frame was never recorded is skipped as well. The goal is a square
// of the icon's size centred in the frame: centre (200, 40) and size 50 give origin (175, 15).
void FavoritesView::land(const std::optional<FileProgress::Landing>& landing,
                         const FavoriteItem& item, double size) const {
  expectMainThread("FavoritesView.land");
  if (!landing) return;
  const auto f = itemFrames->rects.find(item.id());
  if (f == itemFrames->rects.end()) return;
  const base::Rect& F = f->second;
  store->animator().flyIntoTile(landing->icon,
                                {F.midX() - size / 2, F.midY() - size / 2, size, size});
}

}  // namespace strandle
