#include "barview/bar_view.h"

#include <algorithm>
#include <cmath>

#include "barview/bar_services.h"
#include "barview/bar_sizes.h"
#include "barview/drop_delegates.h"
#include "barview/favorites_view.h"
#include "barview/island_glass.h"
#include "barview/pointer_glow.h"
#include "barview/row_fit.h"
#include "base/main_thread.h"
#include "buildfolders/xcode_panel.h"
#include "clipboard/clipboard_controller.h"
#include "flights/icon_bouncer.h"
#include "model/dock_store.h"
#include "panelkit/hover_tracking.h"
#include "panelkit/island_shape.h"
#include "panelkit/menu_trigger.h"
#include "panelkit/tip_controller.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/system_info.h"
#include "previews/preview_controller.h"
#include "stacks/stack_controller.h"
#include "stores/bar_look.h"
#include "stores/updater.h"
#include "system/pointer_watcher.h"
#include "tools/keep_awake_panel.h"
#include "tools/widget_controller.h"
#include "ui/text.h"

namespace strandle {

namespace {

// Every value the bar's content reads tells the view to draw again (the
// badges aside: each tile watches its own).
std::shared_ptr<void> observeModels(const BarView& bar, std::function<void()> invalidate) {
  auto subscriptions = std::make_shared<std::vector<base::Subscription>>();
  const auto redraw = [invalidate](auto&&...) { invalidate(); };
  const auto on = [&](auto& value) { subscriptions->push_back(value.observe(redraw)); };
  DockStore& s = bar.store();
  on(s.pinnedItems);
  on(s.windowAppGroups);
  on(s.backgroundItems);
  on(s.flyingIn);
  on(s.leftWindowApps);
  on(s.frontmostPID);
  on(s.frontDisplays);
  on(s.frontSpaces);
  on(s.launchingIDs);
  on(s.attentionIDs);
  on(s.isTrashEmpty);
  on(s.spaceDropTarget);
  on(s.spaceDropRefused);
  on(s.showsEmptyDesktops);
  on(s.draggedFrom);
  on(s.favorites);  // how many favourites tiles the row must find room for
  BarLook& look = bar.services().look;
  on(look.style);
  on(look.glass);
  on(look.glassBlur);
  on(look.islandRoundness);
  on(look.islandInset);
  on(look.islandPadding);
  on(look.dotColor);
  on(look.dotGray);
  on(look.tools);
  on(look.showsTrash);
  on(bar.services().pointer.display);
  // The favourites row as it shows a drop, which the fit measures.
  FavoritesDrag& drag = *(*bar.viewState())->favoritesDrag;
  on(drag.target);
  on(drag.gapIndex);
  on(drag.items);
  // Not the tool panels' open states, the keep-awake modes or an available
  // update: only the tools row's buttons show them, and the row watches them
  // in a scope of its own.
  // Not the open stack: only its folder's tile shows it, and the favourites
  // row watches it in a scope of its own.
  if (bar.bouncer()) {
    on(bar.bouncer()->isActive);
    on(bar.bouncer()->airborne);
  }
  return subscriptions;
}

bool isAtLeastMacOS26() {
  return platform::Platform::isInstalled() &&
         platform::Platform::current().systemInfo().operatingSystemVersion().isAtLeast(26);
}

}  // namespace

BarView::BarView(DockStore& store, const BarServices& services, base::Rect barFrame,
                 std::optional<std::string> warning, std::shared_ptr<IconBouncer> bouncer)
    : store_(&store),
      services_(&services),
      barFrame_(barFrame),
      warning_(std::move(warning)),
      bouncer_(std::move(bouncer)) {}

ui::View BarView::body() const {
  const BarView self = *this;
  // The view state first, so that the bar watches the drag state it holds.
  return ui::WithState<ViewState>({}, [self](ui::State<ViewState> state) {
    BarView withState = self;
    withState.state_ = state;
    return ui::Observing(
        [withState](std::function<void()> invalidate) {
          return observeModels(withState, invalidate);
        },
        [withState] {
          BarView bar = withState;
          bar.sizes_ = bar.fittedSizes();
          bar.shared_ = std::make_shared<const BarView>(bar);
          return bar.content();
        });
  });
}

TileSizes BarView::fittedSizes() const {
  RowContents row;
  row.pinned = store_->pinnedItems.get().size();
  for (const DisplayGroup& g : store_->windowAppGroups.get()) {
    row.groups.push_back({g.items.size(), g.isRing, needsSeparator(g)});
    if (store_->showsEmptyDesktops.get() && isLastGroupOfDisplay(g))
      row.emptyDesktops += emptyDesktopSlots(g.slot.display).size();
  }
  if (warning_)
    row.warningWidth =
        12 + 4 + 16 + ui::measureText(*warning_, ui::TextStyle{ui::Font::system(12)}).width;
  row.background = store_->backgroundItems.get().size();
  const std::vector<FavoriteTile> favorites =
      state_ ? (*state_)->favoritesDrag->shownTiles(*store_->favorites) : *store_->favorites;
  for (const FavoriteTile& tile : favorites) row.favorites.push_back(tile.items.size());
  const BarLook& look = services_->look;
  row.showsTrash = look.showsTrash.get();
  row.tools = look.tools.get().size();
  // The bar's row fits the panel less its ends; the island's row fits the
  // panel itself: its padding never shrinks a row that fits, and an island
  // wider than its panel by its padding is clipped by the panel.
  const double ends = look.style.get() == BarStyle::bar ? 2 * 8 : 0;
  return strandle::fittedSizes(row, height(), barFrame_.width() - ends);
}

base::Rect BarView::screenRect(base::Rect f) const {
  return {barFrame_.minX() + f.minX(), barFrame_.maxY() - f.maxY(), f.width(), f.height()};
}

ui::View BarView::content() const {
  const BarView self = *this;
  const MenuTrigger background{.makeMenu = [self]() -> std::optional<platform::Menu> {
    self.rightClickOnEmptySpace();
    return std::nullopt;
  }};
  const ui::View bar = withLook(row())
                           .contentShape(ui::Shape::rectangle())
                           .background(background.over(ui::ColorView(ui::Color::clear())))
                           .onDrop({droptype::kFileURL, droptype::kText},
                                   SpaceDropDelegate{store_, true}.delegate());
  return onHoverTracked(bar, [self](bool inside) { self.barHover(inside); })
      .frame(ui::FrameSpec{.maxWidth = ui::infinity, .maxHeight = ui::infinity});
}

ui::View BarView::row() const {
  std::vector<ui::View> sections;
  sections.push_back(pinnedSection());
  sections.push_back(sectionDivider());
  sections.push_back(windowAppsSection());
  if (warning_)
    sections.push_back(ui::HStack({.spacing = 4}, {ui::SymbolImage("exclamationmark.triangle.fill"),
                                                   ui::Text(*warning_)})
                           .font(ui::Font::system(12))
                           .foregroundColor(ui::Color::orange())
                           .padding(ui::EdgeInsets{0, 12, 0, 0})
                           .accessibilityIdentifier("dockWarning"));
  sections.push_back(ui::Spacer(0));
  sections.push_back(backgroundSection());
  sections.push_back(sectionDivider());
  sections.push_back(favoritesSection());
  if (services_->look.showsTrash.get()) sections.push_back(trashTile());
  sections.push_back(toolsGrid());
  return ui::HStack({.spacing = 6, .alignment = ui::Alignment::center()}, std::move(sections));
}

ui::View BarView::favoritesSection() const {
  return FavoritesView{.store = store_,
                       .app = services_,
                       .barFrame = barFrame_,
                       .iconSize = sizes().trashIcon,
                       .cellSize = sizes().gridRow,
                       .spacing = sizes().favoriteSpacing,
                       .drag = (*state_)->favoritesDrag,
                       .icons = {"favoriteIcons"},
                       .itemFrames = nullptr}
      .body()
      .id("favorites");
}

ui::View BarView::sectionDivider() const {
  return ui::Divider().frame(std::nullopt, sizes().divider).padding(ui::EdgeInsets::horizontal(2));
}

ui::View BarView::withLook(ui::View stack) const {
  const BarLook& look = services_->look;
  const ui::View glow = PointerGlow{&services_->barPointer, barFrame_}.body();
  if (look.style.get() == BarStyle::bar)
    return ui::If(false, ui::EmptyView(),
                  stack.padding(ui::EdgeInsets::horizontal(8))
                      .frame(ui::FrameSpec{.maxWidth = ui::infinity, .maxHeight = ui::infinity})
                      .background(glow.clipped()));

  const IslandShape island = IslandShape::of(look, height());
  const ui::Shape shape = ui::Shape::roundedRectangle(island.radius);
  // On macOS 26 the island stands on the system's glass; before, on the
  // regular material.
  const ui::View material =
      isAtLeastMacOS26() ? IslandGlass{look.glass.get(), look.glassBlur.get(), island.radius}.body()
                         : ui::RoundedRectangle(island.radius).fill(ui::Material::regular);
  const BarView self = *this;
  // The stack keeps its ideal width before the padding is added, so that a
  // negative padding past half the row leaves the row as it is, centred on
  // an island of no width, rather than offering it the room it takes.
  return ui::If(true, stack.fixedSize(true, false)
                          .padding(ui::EdgeInsets::horizontal(island.padding))
                          .frame(std::nullopt, island.height)
                          .background(glow.clipShape(shape))
                          .background(material)
                          .accessibilityIdentifier("island")
                          .onGeometryChange([self](base::Rect f) { self.reportIsland(f); })
                          .onDisappear([self] { self.reportIsland(std::nullopt); }));
}

void BarView::reportIsland(std::optional<base::Rect> frame) const {
  expectMainThread("BarView.reportIsland");
  services_->tips.setIsland(frame ? std::optional(screenRect(*frame)) : std::nullopt, barFrame_);
}

void BarView::barHover(bool inside) const {
  expectMainThread("BarView.barHover");
  const bool was = store_->isPointerOnBar;
  store_->isPointerOnBar = inside;
  if (was && !inside) {
    store_->regroupingIDs.clear();
    store_->requestWindowRead(true);
  } else if (!was && inside) {
    store_->requestWindowRead(false);
  }
}

void BarView::rightClickOnEmptySpace() const {
  expectMainThread("BarView.rightClickOnEmptySpace");
  services_->previews.dismiss();
  const double x = platform::Platform::current().events().mouseLocation().x;
  services_->settings.toggle({x, barFrame_.minY(), 1, barFrame_.height()});
}

}  // namespace strandle
