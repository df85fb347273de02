// One app tile of a bar, wired to the model: every input of the tile view
// comes from the model, the bar's bouncer and the bar view's state, and the
// tile's click, hover, attention and drag rest reach the model, the
// previews and the bouncer. A tile is known on its bar by its key:
// "pinned:<id>", or "running:<group id>:<id>" ("running::<id>" for a
// background app).

#include <optional>

#include "barview/app_menu.h"
#include "barview/bar_services.h"
#include "barview/bar_sizes.h"
#include "barview/bar_view.h"
#include "barview/drop_delegates.h"
#include "base/main_thread.h"
#include "flights/icon_bouncer.h"
#include "model/dock_store.h"
#include "panelkit/menu_trigger.h"
#include "panelkit/tip_controller.h"
#include "previews/preview_controller.h"
#include "stores/bar_look.h"
#include "system/pointer_watcher.h"

namespace strandle {

namespace {

ui::Color rgba(const RGBA& c) {
  return ui::Color::rgb(c[0], c[1], c[2], c[3]);
}

}  // namespace

// Everything a tile is built from: while it stays the same, a pass over the
// bar keeps the tile it built before.
struct BarView::TileInputs {
  DockItem item;
  DockItemView::Style style;
  bool pins = false;
  // Shared by the tiles of a group (none for pinned and background apps),
  // compared by value.
  struct Group {
    std::shared_ptr<const DisplayGroup> group;
    friend bool operator==(const Group& a, const Group& b) {
      return a.group == b.group || (a.group && b.group && *a.group == *b.group);
    }
  };
  Group group;
  std::string key;
  bool isFrontmost = false;
  ui::Color displayColor;
  bool isLaunching = false;
  std::optional<std::string> badge;  // read by the tile itself, off the bar (not pinned)
  bool isDropTarget = false;
  bool needsAttention = false;
  bool isAirborne = false;
  double iconSize = 0;
  base::Rect barFrame;
  const IconBouncer* bouncer = nullptr;
  bool hasState = false;
  // The identity a window-app or background tile's icon moves under
  // between sections.
  std::string matchedId;
  friend bool operator==(const TileInputs&, const TileInputs&) = default;
};

namespace {

std::optional<std::string> badgeOf(const DockStore& store, const std::string& id) {
  const auto& badges = store.badges.get();
  if (const auto b = badges.find(id); b != badges.end()) return b->second;
  return std::nullopt;
}

}  // namespace

std::string BarView::tileKey(const DockItem& item, bool pins, const DisplayGroup* group) {
  if (pins) return "pinned:" + item.id;
  return "running:" + (group ? group->id() : std::string()) + ":" + item.id;
}

ui::Color BarView::dotColor(std::optional<std::uint32_t> display) const {
  const BarLook& look = services_->look;
  const auto& pointerDisplay = services_->pointer.display.get();
  if (!display || (pointerDisplay && *pointerDisplay == *display)) {
    if (const auto& c = look.dotColor.get()) return rgba(*c);
    return ui::Color::rgb(0 / 255.0, 155 / 255.0, 254 / 255.0);
  }
  if (const auto& c = look.dotGray.get()) return rgba(*c);
  return ui::Color::rgb(129 / 255.0, 133 / 255.0, 142 / 255.0);
}

ui::View BarView::appTile(const DockItem& item, DockItemView::Style style, bool pins,
                          const std::shared_ptr<const DisplayGroup>& group) const {
  const DisplayGroup* g = group.get();
  const std::string key = tileKey(item, pins, g);
  const double h = height();
  const bool bouncerActive = bouncer_ && bouncer_->isActive.get();

  bool isAirborne = bouncer_ && bouncer_->airborne->count(key);
  if (!isAirborne) {
    if (g) {
      const auto flying = store_->flyingIn->find(item.id);
      isAirborne = flying != store_->flyingIn->end() && barFrame_.contains(flying->second.mid());
    } else if (!pins) {
      isAirborne = isLeavingWindowApps(item);
    }
  }
  TileInputs inputs{
      .item = item,
      .style = style,
      .pins = pins,
      .group = {group},
      .key = key,
      .isFrontmost = isFrontmostTile(item, g),
      .displayColor = dotColor(g ? g->display : std::nullopt),
      .isLaunching = pins && store_->launchingIDs->count(item.id) != 0,
      .badge = std::nullopt,
      .isDropTarget = state_ && (*state_)->dropTarget == key,
      .needsAttention = bouncerActive && store_->attentionIDs->count(item.id) != 0,
      .isAirborne = isAirborne,
      .iconSize =
          style == DockItemView::Style::small ? barsize::smallIcon(h) : barsize::largeIcon(h),
      .barFrame = barFrame_,
      .bouncer = bouncer_.get(),
      .hasState = state_.has_value(),
      .matchedId = {},
  };
  if (pins)
    return ui::Memo<TileInputs>(
        std::move(inputs), [self = *this](const TileInputs& in) { return self.builtAppTile(in); });
  if (g) {
    inputs.matchedId = flightIdentity(item, *g);
  } else {
    const bool inFlight =
        isLeavingWindowApps(item) || (bouncer_ && bouncer_->airborne->count("running::" + item.id));
    inputs.matchedId = inFlight ? item.id + "@flight" : item.id;
  }
  return ui::Memo<TileInputs>(std::move(inputs), [self = *this](const TileInputs& in) {
    return self.runningAppTile(in, self.badgedAppTile(in));
  });
}

// A window-app or background tile reports its frame and moves its icon
// under its running identity; kept with the tile while its inputs stay.
ui::View BarView::runningAppTile(const TileInputs& in, ui::View tile) const {
  const BarView self = *this;
  if (const auto& group = in.group.group)
    return tile
        .onGeometryChange([self, group, item = in.item](base::Rect f) {
          self.windowAppTileMoved(f, *group, item);
        })
        .onDisappear([self, group, item = in.item] { self.windowAppTileGone(*group, item); })
        .matchedGeometryEffect(in.matchedId, runningIcons_);
  return tile
      .onGeometryChange([self, item = in.item](base::Rect f) { self.backgroundTileMoved(f, item); })
      .matchedGeometryEffect(in.matchedId, runningIcons_);
}

// The tile reads its badge itself and watches only its own: a new badge is a
// pass over this tile alone, and another tile's badge costs it nothing.
ui::View BarView::badgedAppTile(const TileInputs& in) const {
  DockStore* store = store_;
  auto subscribe = [store, id = in.item.id](std::function<void()> invalidate) {
    // Shared: observers are called through copies.
    auto shown = std::make_shared<std::optional<std::string>>(badgeOf(*store, id));
    return std::static_pointer_cast<void>(std::make_shared<base::Subscription>(
        store->badges.observe([store, id, shown, invalidate = std::move(invalidate)] {
          std::optional<std::string> now = badgeOf(*store, id);
          if (now == *shown) return;
          *shown = std::move(now);
          invalidate();
        })));
  };
  return ui::Observing(std::move(subscribe), [self = *this, in] {
    TileInputs badged = in;
    badged.badge = badgeOf(self.store(), in.item.id);
    return self.builtAppTile(badged);
  });
}

ui::View BarView::builtAppTile(const TileInputs& in) const {
  const DockItem& item = in.item;
  const DockItemView::Style style = in.style;
  const bool pins = in.pins;
  const std::shared_ptr<const DisplayGroup>& group = in.group.group;
  const std::string& key = in.key;
  const BarView self = *this;
  DockItemView tile{
      .item = item,
      .style = style,
      .isFrontmost = in.isFrontmost,
      .displayColor = in.displayColor,
      .isLaunching = in.isLaunching,
      .badge = in.badge,
      .isDropTarget = in.isDropTarget,
      .needsAttention = in.needsAttention,
      .isAirborne = in.isAirborne,
      .iconSize = in.iconSize,
      .isInRing = group && group->isRing,
      .popsOnClick = pins,
  };
  tile.bounce = [self, key, icon = item.icon](std::optional<base::Rect> rect) {
    expectMainThread("BarView.appTile.bounce");
    if (!self.bouncer()) return;
    if (rect)
      self.bouncer()->bounce(key, icon, self.screenRect(*rect));
    else
      self.bouncer()->unwant(key);
  };
  tile.action = [self, item, pins, group](base::Rect frame) {
    expectMainThread("BarView.appTile.action");
    self.services().previews.dismiss();
    if (pins)
      self.store().open(item, self.screenRect(frame));
    else
      self.store().click(item, group.get(), self.screenRect(frame));
  };
  tile.hover = [self, item, pins, group, key](bool inside, base::Rect frame) {
    expectMainThread("BarView.appTile.hover");
    PreviewController& previews = self.services().previews;
    if (!inside) return previews.iconLeft();
    if (pins)
      return previews.labelHovered(self.screenRect(frame), item.name, LabelMark::pin,
                                   BarTip::pinnedApps);
    if (self.bouncer()) self.bouncer()->removeFlightPanel(key);
    const DisplayGroup* g = group.get();
    self.store().prepareHover(item, g);
    previews.iconHovered(self.screenRect(frame), item, g,
                         g ? std::nullopt : std::optional(BarTip::backgroundApps));
  };
  tile.dragRest = [self, item, style, group](base::Rect frame) {
    if (style != DockItemView::Style::large) return;
    self.store().dragHover(item, group.get(), self.screenRect(frame));
  };

  ui::View view = tile.body().onDisappear([self, key] {
    if (self.bouncer()) self.bouncer()->dismiss(key);
  });
  view = view.onDrag([self, item, group] {
    self.services().previews.dismiss();
    return self.store().iconItemProvider(item, group.get());
  });
  if (state_) {
    const ui::State<ViewState> state = *state_;
    const AppDropDelegate drop{
        item,
        store_,
        pins,
        key,
        group ? std::optional(*group) : std::nullopt,
        Binding<std::optional<std::string>>{[state] { return state->dropTarget; },
                                            [state](std::optional<std::string> target) {
                                              state.update([&](ViewState& v) {
                                                v.dropTarget = std::move(target);
                                              });
                                            }}};
    view = view.onDrop({droptype::kItem, droptype::kFileURL, droptype::kText, droptype::kIcon},
                       drop.delegate());
  }
  const MenuTrigger menu{
      .makeMenu = [self, item]() -> std::optional<platform::Menu> {
        self.services().previews.dismiss();
        return AppMenu::show(item, self.store());
      },
      .screenRect =
          [bar = barFrame_](base::Rect f) {
            return base::Rect{bar.minX() + f.minX(), bar.maxY() - f.maxY(), f.width(), f.height()};
          }};
  return menu.over(view);
}

}  // namespace strandle
