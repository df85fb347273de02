// The bookkeeping of a tile in a desktop group: it anchors the previews,
// keeps the screen square of its icon so that the icon can fly from there
// when the app leaves the groups, flies in from the pinned tile that opened
// the app, and picks the identity under which the icon moves between
// sections.

#include <algorithm>

#include "barview/bar_services.h"
#include "barview/bar_sizes.h"
#include "barview/bar_view.h"
#include "flights/icon_bouncer.h"
#include "model/dock_store.h"
#include "previews/preview_controller.h"
#include "system/lost_pids.h"

namespace strandle {

ui::View BarView::windowAppTile(const DockItem& item,
                                const std::shared_ptr<const DisplayGroup>& group) const {
  // Its frame reports and running identity come with the kept tile
  // (runningAppTile).
  return appTile(item, DockItemView::Style::large, false, group);
}

void BarView::windowAppTileMoved(base::Rect frame, const DisplayGroup& group,
                                 const DockItem& item) const {
  services_->previews.icons[group.id() + ":" + item.id] = {item.id, screenRect(frame)};
  const double t = sizes().largeIcon;
  const base::Rect iconRect = screenRect(frame).insetBy(0.14 * t, 0.12 * t);
  if (!store_->leftWindowApps->count(item.id) && state_)
    (*state_)->windowAppFrames->rects[item.id] = iconRect;
  if (isFlyingInHere(item))
    if (const auto from = store_->removeFlyingIn(item.id); from && bouncer_)
      bouncer_->fly("running:" + group.id() + ":" + item.id, item.icon, from->insetBy(2, 2),
                    iconRect);
}

void BarView::windowAppTileGone(const DisplayGroup& group, const DockItem& item) const {
  services_->previews.icons.erase(group.id() + ":" + item.id);
}

bool BarView::isFlyingInHere(const DockItem& item) const {
  const auto it = store_->flyingIn->find(item.id);
  return it != store_->flyingIn->end() && barFrame_.contains(it->second.mid());
}

std::string BarView::flightIdentity(const DockItem& item, const DisplayGroup& group) const {
  if (isFlyingInHere(item) ||
      (bouncer_ && bouncer_->airborne->count("running:" + group.id() + ":" + item.id)))
    return item.id + "@flight@" + group.id();
  const auto& groups = store_->windowAppGroups.get();
  const auto first = std::find_if(groups.begin(), groups.end(), [&](const DisplayGroup& g) {
    return std::any_of(g.items.begin(), g.items.end(),
                       [&](const DockItem& i) { return i.id == item.id; });
  });
  if (first != groups.end() && first->id() == group.id()) return item.id;
  return item.id + "@" + group.id();
}

bool BarView::isFrontmostTile(const DockItem& item, const DisplayGroup* group) const {
  if (!item.app) return false;
  const auto& front = store_->frontmostPID.get();
  if (!front || LostPIDs::pid(*item.app) != *front) return false;
  return !group || store_->isFrontGroup(item, *group);
}

}  // namespace strandle
