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
// bar keeps the tile it built before. The badge is none of it: the tile's
// badge reads it in a scope of its own (badgeSource).
struct BarView::TileInputs {
  // The item as the inputs compare it: by what it draws.
  struct Item : DockItem {
    friend bool operator==(const Item& a, const Item& b) { return drawsAlike(a, b); }
  };
  Item item;
  DockItemView::Style style;
  bool pins = false;
  // Shared by the tiles of a group (none for pinned and background apps),
  // compared by value.
  struct Group {
    std::shared_ptr<const DisplayGroup> group;
    friend bool operator==(const Group& a, const Group& b) {
      return a.group == b.group || (a.group && b.group && drawsAlike(*a.group, *b.group));
    }
  };
  Group group;
  std::string key;
  bool isFrontmost = false;
  ui::Color displayColor;
  bool isLaunching = false;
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

// A tile's inputs: one copy, shared by the closures of the tile built from
// them, compared by value.
struct SharedTileInputs {
  std::shared_ptr<const BarView::TileInputs> in;
  friend bool operator==(const SharedTileInputs& a, const SharedTileInputs& b) {
    return a.in == b.in || *a.in == *b.in;
  }
};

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
  const TileSizes sizes = this->sizes();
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
  auto inputs = std::make_shared<TileInputs>(TileInputs{
      .item = {item},
      .style = style,
      .pins = pins,
      .group = {group},
      .key = key,
      .isFrontmost = isFrontmostTile(item, g),
      .displayColor = dotColor(g ? g->display : std::nullopt),
      .isLaunching = pins && store_->launchingIDs->count(item.id) != 0,
      .isDropTarget = state_ && (*state_)->dropTarget == key,
      .needsAttention = bouncerActive && store_->attentionIDs->count(item.id) != 0,
      .isAirborne = isAirborne,
      .iconSize = style == DockItemView::Style::small ? sizes.smallIcon() : sizes.largeIcon,
      .barFrame = barFrame_,
      .bouncer = bouncer_.get(),
      .hasState = state_.has_value(),
      .matchedId = {},
  });
  if (pins)
    return ui::Memo<SharedTileInputs>(
        {std::move(inputs)},
        [bar = shared()](const SharedTileInputs& s) { return builtAppTile(bar, s.in); });
  if (g) {
    inputs->matchedId = flightIdentity(item, *g);
  } else {
    const bool inFlight =
        isLeavingWindowApps(item) || (bouncer_ && bouncer_->airborne->count("running::" + item.id));
    inputs->matchedId = inFlight ? item.id + "@flight" : item.id;
  }
  return ui::Memo<SharedTileInputs>({std::move(inputs)},
                                    [bar = shared()](const SharedTileInputs& s) {
                                      return runningAppTile(bar, s.in, builtAppTile(bar, s.in));
                                    });
}

std::shared_ptr<const BarView> BarView::shared() const {
  return shared_ ? shared_ : std::make_shared<const BarView>(*this);
}

// A window-app or background tile reports its frame and moves its icon
// under its running identity; kept with the tile while its inputs stay.
ui::View BarView::runningAppTile(const std::shared_ptr<const BarView>& bar,
                                 const std::shared_ptr<const TileInputs>& in, ui::View tile) {
  if (in->group.group)
    return tile
        .onGeometryChange(
            [bar, in](base::Rect f) { bar->windowAppTileMoved(f, *in->group.group, in->item); })
        .onDisappear([bar, in] { bar->windowAppTileGone(*in->group.group, in->item); })
        .matchedGeometryEffect(in->matchedId, bar->runningIcons_);
  return tile.onGeometryChange([bar, in](base::Rect f) { bar->backgroundTileMoved(f, in->item); })
      .matchedGeometryEffect(in->matchedId, bar->runningIcons_);
}

// The tile reads its badge itself and watches only its own: a new badge is a
// pass over the tile's badge alone, and another tile's badge costs it nothing.
std::shared_ptr<const BadgeSource> BarView::badgeSource(const std::string& id) const {
  DockStore* store = store_;
  return std::make_shared<const BadgeSource>(BadgeSource{
      .key = id,
      .read = [store, id] { return badgeOf(*store, id); },
      .watch =
          [store, id](std::function<void()> invalidate) {
            // Shared: observers are called through copies.
            auto shown = std::make_shared<std::optional<std::string>>(badgeOf(*store, id));
            return std::static_pointer_cast<void>(std::make_shared<base::Subscription>(
                store->badges.observe([store, id, shown, invalidate = std::move(invalidate)] {
                  std::optional<std::string> now = badgeOf(*store, id);
                  if (now == *shown) return;
                  *shown = std::move(now);
                  invalidate();
                })));
          },
  });
}

ui::View BarView::builtAppTile(const std::shared_ptr<const BarView>& bar,
                               const std::shared_ptr<const TileInputs>& in) {
  const DockItem& item = in->item;
  const std::shared_ptr<const DisplayGroup>& group = in->group.group;
  auto tile = std::make_shared<DockItemView>(DockItemView{
      .item = item,
      .style = in->style,
      .isFrontmost = in->isFrontmost,
      .displayColor = in->displayColor,
      .isLaunching = in->isLaunching,
      .badge = std::nullopt,
      .badgeSource = in->pins ? nullptr : bar->badgeSource(item.id),  // pinned tiles show none
      .isDropTarget = in->isDropTarget,
      .needsAttention = in->needsAttention,
      .isAirborne = in->isAirborne,
      .iconSize = in->iconSize,
      .isInRing = group && group->isRing,
      .popsOnClick = in->pins,
  });
  tile->bounce = [bar, in](std::optional<base::Rect> rect) {
    expectMainThread("BarView.appTile.bounce");
    IconBouncer* bouncer = bar->bouncer().get();
    if (!bouncer) return;
    if (rect)
      bouncer->bounce(in->key, in->item.icon, bar->screenRect(*rect));
    else
      bouncer->unwant(in->key);
  };
  tile->action = [bar, in](base::Rect frame) {
    expectMainThread("BarView.appTile.action");
    bar->services().previews.dismiss();
    if (in->pins)
      bar->store().open(in->item, bar->screenRect(frame));
    else
      bar->store().click(in->item, in->group.group.get(), bar->screenRect(frame));
  };
  tile->hover = [bar, in](bool inside, base::Rect frame) {
    expectMainThread("BarView.appTile.hover");
    PreviewController& previews = bar->services().previews;
    if (!inside) return previews.iconLeft();
    if (in->pins)
      return previews.labelHovered(bar->screenRect(frame), in->item.name, LabelMark::pin,
                                   BarTip::pinnedApps);
    if (bar->bouncer()) bar->bouncer()->removeFlightPanel(in->key);
    const DisplayGroup* g = in->group.group.get();
    bar->store().prepareHover(in->item, g);
    previews.iconHovered(bar->screenRect(frame), in->item, g,
                         g ? std::nullopt : std::optional(BarTip::backgroundApps));
  };
  tile->dragRest = [bar, in](base::Rect frame) {
    if (in->style != DockItemView::Style::large) return;
    bar->store().dragHover(in->item, in->group.group.get(), bar->screenRect(frame));
  };

  ui::View view = DockItemView::body(std::move(tile)).onDisappear([bar, in] {
    if (bar->bouncer()) bar->bouncer()->dismiss(in->key);
  });
  view = view.onDrag([bar, in] {
    bar->services().previews.dismiss();
    return bar->store().iconItemProvider(in->item, in->group.group.get());
  });
  if (bar->state_) {
    const ui::State<ViewState> state = *bar->state_;
    const AppDropDelegate drop{
        item, bar->store_, in->pins, in->key,
        Binding<std::optional<std::string>>{[state] { return state->dropTarget; },
                                            [state](std::optional<std::string> target) {
                                              state.update([&](ViewState& v) {
                                                v.dropTarget = std::move(target);
                                              });
                                            }}};
    view = view.onDrop({droptype::kItem}, drop.delegate());
  }
  const MenuTrigger menu{
      .makeMenu = [bar, in]() -> std::optional<platform::Menu> {
        bar->services().previews.dismiss();
        return AppMenu::show(in->item, bar->store());
      },
      .screenRect =
          [frame = bar->barFrame_](base::Rect f) {
            return base::Rect{frame.minX() + f.minX(), frame.maxY() - f.maxY(), f.width(),
                              f.height()};
          },
      .isRaisePending =
          [store = bar->store().weak()] { return store.get() && store.get()->hasPendingRaise(); }};
  return menu.over(view);
}

}  // namespace strandle
