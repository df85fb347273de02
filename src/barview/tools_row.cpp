// The tools row, the last section of every bar: a centred two-row grid of
// square symbol buttons for the tools that the look keeps, in its order. A
// click closes any stack panel and preview, then opens or closes the tool's
// panel above the button (the button's width, the bar's full height), or
// starts an interactive screenshot; the screenshot button also has a menu.
// Hovering the grid shows the tools tip.

#include "barview/bar_services.h"
#include "barview/bar_sizes.h"
#include "barview/bar_view.h"
#include "base/main_thread.h"
#include "buildfolders/xcode_panel.h"
#include "clipboard/clipboard_controller.h"
#include "panelkit/hover_tracking.h"
#include "panelkit/menu_trigger.h"
#include "panelkit/tip_controller.h"
#include "previews/preview_cards.h"
#include "previews/preview_controller.h"
#include "previews/preview_panel.h"
#include "stacks/stack_controller.h"
#include "stores/bar_look.h"
#include "stores/updater.h"
#include "tools/keep_awake_panel.h"
#include "tools/screenshot.h"
#include "tools/widget_controller.h"

namespace strandle {

namespace {

// The tool panels' open states light their buttons alone, and the keep-awake
// modes and an available update mark them alone: a change of one draws this
// row again, not the whole bar.
std::shared_ptr<void> observePanels(const BarServices& app, std::function<void()> invalidate) {
  // The returned pointer owns the subscriptions, so the caller must keep it for as long as the row
  // should redraw. A further value that changes a button's look needs its own entry below, unless
  // the whole bar already redraws for it.
  auto subscriptions = std::make_shared<std::vector<base::Subscription>>();
  const auto redraw = [invalidate](auto&&...) { invalidate(); };
  const auto on = [&](auto& value) { subscriptions->push_back(value.observe(redraw)); };
  on(app.widgets.model.isOpen);
  on(app.clipboard.isOpen);
  on(app.xcodePanel.isOpen);
  on(app.keepAwakePanel.isOpen);
  on(app.settings.isOpen());
  on(app.keepAwakePanel.keepAwake().idle);
  on(app.keepAwakePanel.keepAwake().lid);
  on(app.updater.availableVersion());
  return subscriptions;
}

}  // namespace

// The first closure subscribes and the second builds the grid. Both work on a copy of the bar
// view, and the builder reads the tools and the open states afresh on each run.
ui::View BarView::toolsGrid() const {
  const BarView self = *this;
  return ui::Observing(
      [self](std::function<void()> invalidate) {
        return observePanels(self.services(), std::move(invalidate));
      },
      [self] {
        expectMainThread("BarView.toolsGrid");
        const std::vector<BarTool> tools = self.services_->look.tools.get();
        const std::size_t n = tools.size();
        // Rounded up, so with an odd count the second row is one short: 5 tools give 3 columns,
        // with indices 0 to 2 above and 3 and 4 below. With no tools both rows are empty.
        const std::size_t columns = (n + 1) / 2;
        std::vector<ui::View> rows;
        for (std::size_t r = 0; r < 2; ++r) {
          std::vector<ui::View> cells;
          // The upper bound is cut to the tool count so the second row stops at the last tool.
          // Cells are identified by tool and not by position, so that a button's view state
          // belongs to its tool when the list changes.
          for (std::size_t i = r * columns; i < std::min(n, r * columns + columns); ++i)
            cells.push_back(self.toolCell(tools[i]).id(std::string(rawValue(tools[i]))));
          rows.push_back(ui::HStack({.spacing = 2}, std::move(cells)));
        }
        const ui::View grid =
            ui::VStack({.spacing = 2}, std::move(rows))
                .onGeometryChange([self](base::Rect f) { self.recordToolsFrame(f); })
                .accessibilityIdentifier("tools");
        // Hover is tracked on the grid as a whole, so moving from one button to the next does not
        // count as leaving.
        return onHoverTracked(grid, [self](bool inside) { self.toolsHovered(inside); });
      });
}

void BarView::recordToolsFrame(base::Rect frame) const {
  expectMainThread("BarView.recordToolsFrame");
  // Turned into screen coordinates before it is stored, since toolsHovered hands this rectangle to
  // the tips as it is. Without view state there is nowhere to keep it and the report is dropped.
  if (state_) (*state_)->toolsFrame->rect = screenRect(frame);
}

ui::View BarView::toolCell(BarTool tool) const {
  expectMainThread("BarView.toolCell");
  const ui::View button = toolButton(tool).body();
  if (tool != BarTool::screenshot) return button;
  const BarView self = *this;
  // Opened above the button, so the trigger needs the button's place on screen.
  const MenuTrigger menu{.makeMenu = [self] { return self.screenshotMenu(); },
                         .screenRect =
                             [self](base::Rect f) {
                               expectMainThread("BarView.screenshotMenuAnchor");
                               return self.screenRect(f);
                             }};
  return menu.over(button);
}

// Runs as the trigger's makeMenu, so closing the preview and the stack is a side effect of
// building the menu: a right click clears them just as toolClicked does for a left click.
std::optional<platform::Menu> BarView::screenshotMenu() const {
  expectMainThread("BarView.screenshotMenu");
  services().previews.dismiss();
  services().stacks.close();
  return Screenshot::menu();
}

SymbolButton BarView::toolButton(BarTool tool) const {
  expectMainThread("BarView.toolButton");
  const double side = sizes().gridRow;
  const BarView self = *this;
  const auto click = [self, tool](base::Rect f) { self.toolClicked(tool, f); };
  // The braces fill SymbolButton by position: symbol, name, side, open, tint, dot, action. A field
  // added or moved in that struct must be matched in these cases and in the two helper methods.
  switch (tool) {
    case BarTool::widgets:
      return {"widget.small", "Widgets", side, services_->widgets.model.isOpen.get(),
              std::nullopt,   false,     click};
    case BarTool::clipboard:
      return {"list.clipboard", "Clipboard", side, services_->clipboard.isOpen.get(),
              std::nullopt,     false,       click};
    case BarTool::screenshot:
      return {"camera.viewfinder",
              "Screenshot: click and drag an area, or press Space for a window",
              side,
              false,
              std::nullopt,
              false,
              click};
    case BarTool::xcode:
      return {"hammer",     "Xcode DerivedData",
              side,         services_->xcodePanel.isOpen.get(),
              std::nullopt, false,
              click};
    case BarTool::keepAwake:
      return keepAwakeButton();
    case BarTool::settings:
      return settingsButton();
  }
  // Reached only for a value outside the cases above. The result has no symbol and an empty
  // action, which SymbolButton checks before calling.
  return {};
}

SymbolButton BarView::keepAwakeButton() const {
  expectMainThread("BarView.keepAwakeButton");
  KeepAwakePanel& panel = services_->keepAwakePanel;
  const KeepAwake& keepAwake = panel.keepAwake();
  // Either mode gives the steaming cup and the tint, while the dot stands for the lid mode alone:
  // idle on with lid off draws a tinted cup without a dot.
  const bool isOn = keepAwake.idle->isOn || keepAwake.lid->isOn;
  const BarView self = *this;
  return {isOn ? "cup.and.heat.waves.fill" : "cup.and.saucer",
          "Keep Awake",
          sizes().gridRow,
          panel.isOpen.get(),
          isOn ? std::optional(dotColor(std::nullopt)) : std::nullopt,
          keepAwake.lid->isOn,
          [self](base::Rect f) { self.toolClicked(BarTool::keepAwake, f); }};
}

SymbolButton BarView::settingsButton() const {
  expectMainThread("BarView.settingsButton");
  // A reference to the updater's own value, used only while the button is built; the name is a new
  // string, so the button keeps no tie to it.
  const std::optional<std::string>& version = services_->updater.availableVersion().get();
  const BarView self = *this;
  return {
      "gearshape",
      version ? "Strandle Settings: version " + *version + " is available" : "Strandle Settings",
      sizes().gridRow,
      services_->settings.isOpen().get(),
      version ? std::optional(dotColor(std::nullopt)) : std::nullopt,
      version.has_value(),
      [self](base::Rect f) { self.toolClicked(BarTool::settings, f); }};
}

void BarView::toolClicked(BarTool tool, base::Rect frame) const {
  expectMainThread("BarView.toolClicked");
  services_->previews.dismiss();
  services_->stacks.close();
  // Set before the toggle below, so the panel has the current dot colour by the time it opens.
  if (tool == BarTool::keepAwake) services_->keepAwakePanel.tint = dotColor(std::nullopt);
  // The button's width and the bar's full height, on screen.
  const base::Rect r = screenRect(frame);
  // Only the horizontal place comes from the button: one 30 wide at x 400 in a bar 64 high gives
  // an anchor at x 400, 30 wide and 64 high from the bar's minY. Buttons of the upper and lower
  // rows therefore give their panels the same vertical anchor.
  const base::Rect anchor{r.minX(), barFrame_.minY(), r.width(), barFrame_.height()};
  switch (tool) {
    case BarTool::widgets:
      return services_->widgets.toggle(anchor);
    case BarTool::clipboard:
      return services_->clipboard.toggle(anchor);
    case BarTool::screenshot:
      // A capture has no panel, so the anchor is not used here.
      return Screenshot::capture(Screenshot::Mode::areaOrWindow);
    case BarTool::xcode:
      return services_->xcodePanel.toggle(anchor);
    case BarTool::keepAwake:
      return services_->keepAwakePanel.toggle(anchor);
    case BarTool::settings:
      return services_->settings.toggle(anchor);
  }
}

void BarView::toolsHovered(bool inside) const {
  expectMainThread("BarView.toolsHovered");
  PreviewController& previews = services_->previews;
  // Coming in while a panel or a stack is open takes the same branch as leaving, so no tip is
  // armed beside an open panel.
  if (inside && !anyPanelOpen()) {
    // The tools count as a hovered icon for the previews. A capture under way is cancelled before
    // the cards and the panel are folded.
    previews.isIconHovered = true;
    previews.removeLeaveMonitors();
    if (previews.capturing) previews.capturing->cancel();
    previews.cards().foldAll();
    previews.panel().fold();
    // The frame is the one recordToolsFrame stored last; without view state the tip gets a default
    // rectangle.
    const base::Rect frame = state_ ? (*state_)->toolsFrame->rect : base::Rect{};
    services_->tips.pointerEntered(BarTip::tools, frame);
  } else {
    previews.iconLeft();
  }
}

// Covers the five tool panels and an open stack; the screenshot tool has no open state. A new tool
// with a panel must be added here, in observePanels and in the switches of toolButton and
// toolClicked.
bool BarView::anyPanelOpen() const {
  return services_->widgets.model.isOpen.get() || services_->clipboard.isOpen.get() ||
         services_->xcodePanel.isOpen.get() || services_->keepAwakePanel.isOpen.get() ||
         services_->settings.isOpen().get() || services_->stacks.model.stack->has_value();
}

}  // namespace strandle
