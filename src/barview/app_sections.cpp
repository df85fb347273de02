// The app sections of a bar: the pinned apps and the background apps in
// two-row grids, the window apps grouped per display and desktop with
// separators between displays and rings around other desktops, the hint
// shown when a desktop under an icon drag is in full screen, the icon that
// flies from the window apps into the background grid, and the Trash tile.

#include <algorithm>

#include "barview/bar_services.h"
#include "barview/bar_sizes.h"
#include "barview/bar_view.h"
#include "barview/drop_delegates.h"
#include "barview/tile_view.h"
#include "barview/trash_menu.h"
#include "base/main_thread.h"
#include "files/trash_service.h"
#include "flights/icon_bouncer.h"
#include "model/dock_store.h"
#include "panelkit/menu_trigger.h"
#include "platform/events.h"
#include "platform/list_formatter.h"
#include "platform/platform.h"
#include "previews/preview_controller.h"
#include "stacks/stack_controller.h"
#include "stores/bar_look.h"

namespace strandle {

namespace {

// Slots compare by display and Space, a missing Space counting as Space 0.
bool sameSlotLoosely(const Slot& a, const Slot& b) {
  // Display 1 without a Space equals display 1 with Space 0, though the two optionals themselves
  // differ.
  return a.display == b.display && a.space.value_or(0) == b.space.value_or(0);
}

// Cells fill a column from top to bottom before the next one starts, so five cells make columns of
// 2, 2 and 1. The grid keeps its ideal width and is not squeezed by its neighbours.
ui::View twoRowGrid(double row, std::vector<ui::View> cells) {
  return ui::LazyHGrid({ui::GridItem::fixed(row, 2), ui::GridItem::fixed(row, 2)}, 2,
                       std::move(cells))
      .fixedSize(true, false);
}

// The names as one list, as the system's list formatter writes it.
std::string joinedNames(const std::vector<DockItem>& items) {
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const DockItem& item : items) names.push_back(item.name);
  return platform::localizedList(names);
}

}  // namespace

ui::View BarView::pinnedSection() const {
  std::vector<ui::View> cells;
  for (const DockItem& item : store_->pinnedItems.get())
    cells.push_back(appTile(item, DockItemView::Style::small, true, nullptr).id(item.id));
  return twoRowGrid(sizes().gridRow, std::move(cells)).accessibilityIdentifier("pinnedApps");
}

// A separator shares a stack and an id with the group it precedes, so the two stay together when
// groups change. Empty desktops follow the last group of their display.
ui::View BarView::windowAppsSection() const {
  std::vector<ui::View> entries;
  const TileSizes sizes = this->sizes();
  for (const DisplayGroup& g : store_->windowAppGroups.get()) {
    std::vector<ui::View> parts;
    if (needsSeparator(g))
      parts.push_back(ui::Capsule()
                          .fill(ui::DynamicColor::primaryLabel().withAlpha(0.25))
                          .frame(2, sizes.separator)
                          .padding(ui::EdgeInsets::horizontal(6)));
    parts.push_back(group(g));
    entries.push_back(ui::HStack({.spacing = sizes.tileSpacing}, std::move(parts)).id(g.id()));
    if (store_->showsEmptyDesktops.get() && isLastGroupOfDisplay(g))
      for (const Slot& slot : emptyDesktopSlots(g.slot.display))
        entries.push_back(emptyDesktopView(slot).id("empty:" + spaceFrameKey(slot)));
  }
  // The callbacks outlive this call, so they hold a copy of the view and not this. The key is
  // empty while no drop is refused; setting or clearing the refusal changes it, which shows or
  // dismisses the hint.
  const BarView self = *this;
  return ui::HStack({.spacing = sizes.tileSpacing}, std::move(entries))
      .onChange(store_->spaceDropRefused.get()
                    ? ui::Key(":" + spaceFrameKey(*store_->spaceDropRefused.get()))
                    : ui::Key(),
                [self] { self.showFullScreenHint(self.store().spaceDropRefused.get()); });
}

// Searches from the back for the display's last group. With groups on displays 1, 1 and 2, the
// second and third are last ones.
bool BarView::isLastGroupOfDisplay(const DisplayGroup& g) const {
  const auto& groups = store_->windowAppGroups.get();
  const auto last = std::find_if(groups.rbegin(), groups.rend(), [&](const DisplayGroup& other) {
    return other.slot.display == g.slot.display;
  });
  return last != groups.rend() && last->id() == g.id();
}

// True when the group before this one is on another display. With groups on displays 1, 1 and 2,
// only the third gets a separator; the first group, or one not in the list, gets none.
bool BarView::needsSeparator(const DisplayGroup& g) const {
  const auto& groups = store_->windowAppGroups.get();
  const auto first = std::find_if(groups.begin(), groups.end(), [&](const DisplayGroup& other) {
    return sameSlotLoosely(other.slot, g.slot);
  });
  if (first == groups.end() || first == groups.begin()) return false;
  return std::prev(first)->slot.display != g.slot.display;
}

// Draws the tiles of one desktop and makes the group a drop target. Its frame is recorded in the
// store under spaceFrameKey, where showFullScreenHint looks it up, and forgotten when the view
// disappears, so no frame remains for a group that is gone.
ui::View BarView::group(const DisplayGroup& g) const {
  const auto& target = store_->spaceDropTarget.get();
  const auto& refused = store_->spaceDropRefused.get();
  const bool isTarget = target && *target == g.slot;
  const bool isRefused = refused && *refused == g.slot;

  std::vector<ui::View> tiles;
  // One copy of the group for all its tiles and their callbacks.
  const auto shared = std::make_shared<const DisplayGroup>(g);
  for (const DockItem& item : shared->items)
    tiles.push_back(windowAppTile(item, shared).id(item.id));
  ui::View view = ui::HStack({.spacing = sizes().tileSpacing}, std::move(tiles));
  // The desktop box: around another desktop, lit while it takes a drop.
  if (isTarget || g.isRing) view = view.background(desktopBox(isTarget, isRefused));
  view = view.overlay(refusedBadge(isRefused));
  const BarView self = *this;
  const std::string key = spaceFrameKey(g.slot);
  const Slot slot = g.slot;
  view = view.animation(ui::Animation::spring(0.15, 0.85, 0), isRefused)
             .onDrop({droptype::kText}, SpaceDropDelegate{store_, false}.delegate())
             .onGeometryChange(
                 [self, key, slot](base::Rect f) { self.recordSpaceFrame(f, key, slot, true); })
             .onDisappear([self, key] { self.forgetSpaceFrame(key); });
  // A group without a ring ends here, with neither the side padding nor a desktop label. The
  // padding comes after the geometry callback, so recorded frames do not include it.
  if (!g.isRing) return view;
  std::string label;
  if (const auto& map = store_->spaceMap) {
    const auto n = map->desktopNumber(g.slot.space.value_or(0), g.slot.display);
    // A Space to which the map gives no desktop number is labelled as full screen. Without a map
    // the label stays empty and is left off.
    label = n ? "Desktop " + std::to_string(*n) : "Full Screen";
  }
  view = view.padding(ui::EdgeInsets::horizontal(3));
  return label.empty() ? view : view.accessibilityLabel(label);
}

// The bar's origin is part of the key because several bars can draw the same slot and share one
// spaceFrames map. A bar at 1440.5, 0 showing Space 7 of display 2 gives "1440,0|2:7"; a missing
// Space is written as 0.
std::string BarView::spaceFrameKey(const Slot& slot) const {
  return std::to_string(static_cast<long long>(barFrame_.minX())) + "," +
         std::to_string(static_cast<long long>(barFrame_.minY())) + "|" +
         std::to_string(slot.display) + ":" + std::to_string(slot.space.value_or(0));
}

// Each change of geometry overwrites the entry, which is stored in screen coordinates so that code
// outside this bar can use it.
void BarView::recordSpaceFrame(base::Rect frame, const std::string& key, const Slot& slot,
                               bool isGroup) const {
  store_->spaceFrames[key] = DockStore::SpaceFrame{slot, screenRect(frame), isGroup};
}

void BarView::forgetSpaceFrame(const std::string& key) const {
  store_->spaceFrames.erase(key);
}

void BarView::showFullScreenHint(const std::optional<Slot>& slot) const {
  expectMainThread("BarView.showFullScreenHint");
  PreviewController& previews = services_->previews;
  if (!slot) return previews.dismiss();
  // The refusal lives in the shared store and reaches each bar that shows this section, so only
  // the bar under the pointer puts up the hint. A cleared refusal is handled above, wherever the
  // pointer is.
  if (!barFrame_.contains(platform::Platform::current().events().mouseLocation())) return;
  // The hint needs both a recorded frame to sit at and a group to name; if either has gone in the
  // meantime, nothing is shown.
  const auto entry = store_->spaceFrames.find(spaceFrameKey(*slot));
  if (entry == store_->spaceFrames.end()) return;
  const auto& groups = store_->windowAppGroups.get();
  const auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const DisplayGroup& d) { return d.slot == *slot; });
  if (g == groups.end()) return;
  previews.labelHovered(entry->second.frame,
                        joinedNames(g->items) + " is in full screen, so there is no room here",
                        std::nullopt, std::nullopt);
}

// True from the moment the item is listed as having left until backgroundTileMoved takes its old
// frame out of rects. Without view state there is no old frame, so the answer is false.
bool BarView::isLeavingWindowApps(const DockItem& item) const {
  if (!store_->leftWindowApps->count(item.id) || !state_) return false;
  return (*state_)->windowAppFrames->rects.count(item.id) != 0;
}

ui::View BarView::backgroundSection() const {
  std::vector<ui::View> cells;
  // Each tile reports its frame and moves under its running identity
  // itself (runningAppTile).
  for (const DockItem& item : store_->backgroundItems.get())
    cells.push_back(appTile(item, DockItemView::Style::small, false, nullptr).id(item.id));
  return twoRowGrid(sizes().gridRow, std::move(cells)).accessibilityIdentifier("backgroundApps");
}

// Starts the flight from the app's old place to its new background tile. The old frame is used up
// by the first report, so later moves of the same tile find no entry and start no second flight.
void BarView::backgroundTileMoved(base::Rect frame, const DockItem& item) const {
  expectMainThread("BarView.backgroundTileMoved");
  if (!store_->leftWindowApps->count(item.id) || !state_) return;
  auto& rects = (*state_)->windowAppFrames->rects;
  const auto it = rects.find(item.id);
  if (it == rects.end()) return;
  // Copied first, because erasing the entry invalidates the iterator.
  const base::Rect from = it->second;
  rects.erase(it);
  // The entry is gone even when there is no bouncer. The landing frame is 2 pt smaller on each
  // side: a tile of 30 by 30 gives 26 by 26.
  if (bouncer_)
    bouncer_->fly("running::" + item.id, item.icon, from, screenRect(frame).insetBy(2, 2));
}

ui::Bitmap BarView::trashIcon() const {
  return TrashService::picture(store_->isTrashEmpty.get());
}

// Needs state_ to be set, as it is read without a check. The callbacks share this state handle, so
// a drag that sets isTrashTargeted lights the tile the next time it is drawn.
ui::View BarView::trashTile() const {
  const BarView self = *this;
  const ui::State<ViewState> state = *state_;
  const TileView tile{
      .icon = trashIcon(),
      .name = "Trash",
      .iconSize = sizes().trashIcon,
      .isSmall = false,
      .isOpen = false,
      .isDropTarget = state->isTrashTargeted,
      .action =
          [self](base::Rect) {
            self.services().previews.dismiss();
            platform::Platform::current().workspace().openURL(TrashService::trashURL());
          },
      .hover =
          [self](bool inside, base::Rect f) {
            PreviewController& previews = self.services().previews;
            // While a stack is open, entering the tile is treated like leaving it, so the label
            // does not appear beside the open stack.
            if (inside && !self.services().stacks.model.stack.get())
              previews.labelHovered(self.screenRect(f), "Trash", std::nullopt, std::nullopt);
            else
              previews.iconLeft();
          },
  };
  const TrashDropDelegate drop{
      store_, Binding<bool>{[state] { return state->isTrashTargeted; },
                            [state](bool on) {
                              // Writing only real changes spares a state update for each repeated
                              // report during a drag.
                              if (state->isTrashTargeted != on)
                                state.update([on](ViewState& v) { v.isTrashTargeted = on; });
                            }}};
  // The hover label is dismissed before the menu is built, so it does not linger beside the open
  // menu. The menu is made anew at each opening and so reflects the store at that time.
  const MenuTrigger menu{.makeMenu = [self]() -> std::optional<platform::Menu> {
                           self.services().previews.dismiss();
                           return trashMenu(self.store());
                         },
                         .screenRect = [self](base::Rect f) { return self.screenRect(f); }};
  return menu.over(tile.body().onDrop({droptype::kFileURL, droptype::kText}, drop.delegate()))
      .id("trash");
}

}  // namespace strandle
