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
  std::optional<DisplayGroup> group;
  std::string key;
  bool isFrontmost = false;
  ui::Color displayColor;
  bool isLaunching = false;
  std::optional<std::string> badge;
  bool isDropTarget = false;
  bool needsAttention = false;
  bool isAirborne = false;
  double iconSize = 0;
  base::Rect barFrame;
  const IconBouncer* bouncer = nullptr;
  bool hasState = false;
  friend bool operator==(const TileInputs&, const TileInputs&) = default;
};

namespace {}  // namespace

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
                          const std::optional<DisplayGroup>& group) const {
  const DisplayGroup* g = group ? &*group : nullptr;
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
  std::optional<std::string> badge;
  if (!pins)
    if (auto b = store_->badges->find(item.id); b != store_->badges->end()) badge = b->second;

  TileInputs inputs{
      .item = item,
      .style = style,
      .pins = pins,
      .group = group,
      .key = key,
      .isFrontmost = isFrontmostTile(item, g),
      .displayColor = dotColor(g ? g->display : std::nullopt),
      .isLaunching = pins && store_->launchingIDs->count(item.id) != 0,
      .badge = badge,
      .isDropTarget = state_ && (*state_)->dropTarget == key,
      .needsAttention = bouncerActive && store_->attentionIDs->count(item.id) != 0,
      .isAirborne = isAirborne,
      .iconSize =
          style == DockItemView::Style::small ? barsize::smallIcon(h) : barsize::largeIcon(h),
      .barFrame = barFrame_,
      .bouncer = bouncer_.get(),
      .hasState = state_.has_value(),
  };
  return ui::Memo<TileInputs>(
      std::move(inputs), [self = *this](const TileInputs& in) { return self.builtAppTile(in); });
}

ui::View BarView::builtAppTile(const TileInputs& in) const {
  const DockItem& item = in.item;
  const DockItemView::Style style = in.style;
  const bool pins = in.pins;
  const std::optional<DisplayGroup>& group = in.group;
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
      self.store().click(item, group ? &*group : nullptr, self.screenRect(frame));
  };
  tile.hover = [self, item, pins, group, key](bool inside, base::Rect frame) {
    expectMainThread("BarView.appTile.hover");
    PreviewController& previews = self.services().previews;
    if (!inside) return previews.iconLeft();
    if (pins)
      return previews.labelHovered(self.screenRect(frame), item.name, LabelMark::pin,
                                   BarTip::pinnedApps);
    if (self.bouncer()) self.bouncer()->removeFlightPanel(key);
    const DisplayGroup* g = group ? &*group : nullptr;
    self.store().prepareHover(item, g);
    previews.iconHovered(self.screenRect(frame), item, g,
                         g ? std::nullopt : std::optional(BarTip::backgroundApps));
  };
  tile.dragRest = [self, item, style, group](base::Rect frame) {
    if (style != DockItemView::Style::large) return;
    self.store().dragHover(item, group ? &*group : nullptr, self.screenRect(frame));
  };

  ui::View view = tile.body().onDisappear([self, key] {
    if (self.bouncer()) self.bouncer()->dismiss(key);
  });
  view = view.onDrag([self, item, group] {
    self.services().previews.dismiss();
    return self.store().iconItemProvider(item, group ? &*group : nullptr);
  });
  if (state_) {
    const ui::State<ViewState> state = *state_;
    const AppDropDelegate drop{
        item,
        store_,
        pins,
        key,
        group,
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
