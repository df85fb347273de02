/*
 * Puts the settings window together from sidebar, pane header, optional preview and scrolling
 * pane, all drawn from one `SettingsViewState`. Sidebar clicks and callbacks from the panes write
 * that state, and the window is drawn again from it. Around this, an observer follows `isOpen` and
 * counts its changes; the count is the key of the task that runs `refresh`. The selected pane is
 * also stored, so that a view built later starts on it.
 */
#include "settings/settings_view.h"

#include <memory>
#include <vector>

#include "base/task.h"
#include "panelkit/floating_panel.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "settings/about_pane.h"
#include "settings/appearance_pane.h"
#include "settings/bar_preview.h"
#include "settings/desktop_picture.h"
#include "settings/files_pane.h"
#include "settings/general_pane.h"
#include "settings/indicators_pane.h"
#include "settings/kit_style.h"
#include "settings/permissions_pane.h"
#include "settings/settings_controller.h"
#include "settings/settings_sidebar.h"
#include "settings/symbol_tile.h"
#include "settings/tools_pane.h"
#include "stores/bar_settings.h"
#include "system/thumbnail_service.h"

namespace strandle {

using namespace ui;

namespace {

View content(SettingsPane pane, SettingsController& controller, State<SettingsViewState> state) {
  // The panes hold this pointer, so the controller must outlive the views made here.
  SettingsController* owner = &controller;
  switch (pane) {
    case SettingsPane::general:
      return GeneralPane{owner}.body();
    case SettingsPane::appearance:
      // The height is read from and written to the window's state, so that a change made in this
      // pane also reaches the bar preview above it.
      return AppearancePane{
          owner, [state] { return state->height; },
          [state](double h) { state.update([h](SettingsViewState& s) { s.height = h; }); }}
          .body();
    case SettingsPane::indicators:
      return IndicatorsPane{&controller.services().look}.body();
    case SettingsPane::favorites:
      return FilesPane{owner}.body();
    case SettingsPane::tools:
      return ToolsPane{owner}.body();
    case SettingsPane::permissions:
      return PermissionsPane{
          owner,
          [state](bool missing) {
            // The pane reports at each reading, once a second; stopping here on an equal value
            // keeps those reports from updating the whole window each time.
            if (state->isMissingPermission == missing) return;
            state.update([missing](SettingsViewState& s) { s.isMissingPermission = missing; });
          }}
          .body();
    case SettingsPane::about:
      return AboutPane{owner}.body();
  }
  // Reached only by a value outside the enum.
  return EmptyView();
}

// Runs at every opening and closing of the panel (and when first shown):
// the stored bar height and the permission flag are read afresh.
base::Task<void> refresh(State<SettingsViewState> state) {
  const double height = BarSettings::barHeight().value_or(BarSettings::kDefaultBarHeight);
  const bool missing = isPermissionMissing();
  // Both values are read first and written in one update, so the view does not see a new height
  // beside an old flag.
  state.update([&](SettingsViewState& s) {
    s.height = height;
    s.isMissingPermission = missing;
  });
  DesktopPicture::shared().refresh();
  co_return;
}

// The mask of the pane's scroll view: rows fade out over its top 6 points
// and bottom 24 points instead of being cut off under the header or the
// preview.
View edgeFade() {
  // In a mask only alpha counts: opaque shows the rows, clear hides them. Both ends use the same
  // black, so the gradient varies in alpha alone.
  const Color opaque = Color::black();
  const Color clear = opaque.withAlpha(0);
  // The middle view takes what the two bands leave: of a scroller 400 points high, 400 - 6 - 24 =
  // 370 stay fully visible.
  return VStack(
      {.spacing = 0},
      {Fill(LinearGradient{{{clear, 0}, {opaque, 1}}}).frame(std::nullopt, 6), ColorView(opaque),
       Fill(LinearGradient{{{opaque, 0}, {clear, 1}}}).frame(std::nullopt, 24)});
}

}  // namespace

bool isPermissionMissing() {
  // Without a platform there is nothing to ask, and no warning is shown.
  if (!platform::Platform::isInstalled()) return false;
  // One missing permission is enough, so screen capture is looked at only once accessibility is
  // granted.
  if (!platform::Platform::current().accessibility().isProcessTrusted()) return true;
  return !ThumbnailService::canCapture();
}

View SettingsView::body() const {
  // The controller calls `body` on a temporary `SettingsView`, so the closures below capture this
  // pointer and not `this`.
  SettingsController* owner = controller;
  SettingsViewState initial;
  initial.pane = storedSettingsPane();
  // Read here as well as in `refresh`, so that the first drawing already has the right warning.
  initial.isMissingPermission = isPermissionMissing();
  // Counts the openings and closings, so that each one refreshes the view
  // even when no pass ran in between (the refresh task is keyed on it).
  auto changes = std::make_shared<long long>(0);
  return Observing(
      [owner, changes](std::function<void()> invalidate) -> std::shared_ptr<void> {
        // The shared pointer owns the subscription: the observation lasts as long as its receiver
        // holds it.
        return std::make_shared<base::Subscription>(
            owner->isOpen.observe([invalidate, changes](bool) {
              // The count must rise before the new pass is asked for, or that pass could still see
              // the old key and start no refresh. A close and a reopening between two passes take
              // it from 1 to 3, although `isOpen` ends as it began.
              ++*changes;
              invalidate();
            }));
      },
      [owner, initial, changes] {
        return WithState<SettingsViewState>(initial, [owner,
                                                      changes](State<SettingsViewState> state) {
          const SettingsPane pane = state->pane;
          View sidebar =
              SettingsSidebar{pane,
                              [state](SettingsPane next) {
                                // Choosing the pane already shown writes neither the state nor the
                                // user default.
                                if (state->pane == next) return;
                                state.update([next](SettingsViewState& s) { s.pane = next; });
                                storeSettingsPane(next);
                              },
                              state->isMissingPermission}
                  .body()
                  .frame(192, std::nullopt)
                  .padding({8, 8, 8, 0});
          // The content's padding, 6 above and 24 below, equals the two bands of `edgeFade`, so
          // the first and last rows stand clear of the fade at the ends of the scroll; change them
          // together. The raw value as identity gives each pane a scroll view of its own, so one
          // pane's scroll position is not carried over to the next.
          View scroller =
              ScrollView(Axis::vertical,
                         content(pane, *owner, state)
                             .frame({.maxWidth = infinity, .alignment = Alignment::topLeading()})
                             .padding({6, 20, 24, 20}))
                  .mask(edgeFade())
                  .accessibilityIdentifier("paneContent")
                  .id(std::string(info(pane).rawValue));
          const SettingsServices& app = owner->services();
          // The other panes pass an empty view, so `PaneHeader` needs no special case.
          View accessory =
              pane == SettingsPane::indicators ? DotColorActions{&app.look}.body() : EmptyView();
          // Kept outside the scroller, so the preview stays in place while the rows move.
          View preview =
              info(pane).showsPreview
                  ? BarPreview{&app.store, &app.look, state->height}.body().padding({6, 20, 0, 20})
                  : EmptyView();
          // Stretches over the width the sidebar leaves, `kWidth` less 192 and its 8 points of
          // leading padding.
          View column =
              VStack(
                  {.spacing = 8, .alignment = Alignment::leading()},
                  {PaneHeader{pane, accessory}.body().padding({18, 20, 0, 20}), preview, scroller})
                  .frame(
                      {.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()});
          // The fixed frame comes first, so that the background and the rounded clip cover the
          // panel's full size.
          return HStack({.spacing = 0}, {std::move(sidebar), std::move(column)})
              .frame(kWidth, kHeight)
              .background(ColorView(DynamicColor::windowBackground().opacity(0.45)))
              // The panel's frosted backing is rounded: the grey over it too.
              .clipShape(
                  Shape::roundedRectangle(FloatingPanel::kLargeCornerRadius, CornerCurve::circular))
              .task(*changes, [state] { return refresh(state); });
        });
      });
}

View PaneHeader::body() const {
  const SettingsPaneInfo& p = info(pane);
  // The spacer keeps at least 8 points free and pushes the accessory to the trailing end.
  return HStack({.spacing = 10},
                {SymbolTile{std::string(p.symbol), p.tint, 30}.body(),
                 VStack({.spacing = 1, .alignment = Alignment::leading()},
                        {Text(std::string(p.title)).font(Font::system(16, FontWeight::semibold)),
                         Text(std::string(p.summary))
                             .font(Font::system(12))
                             .foregroundStyle(kit::primary(kit::kSecondaryText))}),
                 Spacer(8), accessory})
      .accessibilityIdentifier("paneHeader");
}

}  // namespace strandle
