/*
 * Builds the General pane: a status header with three counts above four cards. GeneralPane::body
 * wraps the content in an observer of the store and the tips controller, so a change there
 * rebuilds the counts and the tips row. Inside it, view state holds the two settings that are not
 * observed, the login item and the single-window previews. A click on a switch therefore either
 * writes an observable, which redraws through the subscription, or updates that state by hand.
 */
#include "settings/general_pane.h"

#include <fmt/format.h>

#include <memory>
#include <set>

#include "model/dock_store.h"
#include "panelkit/tip_controller.h"
#include "platform/login_items.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/screens.h"
#include "settings/kit_style.h"
#include "settings/pill_button_style.h"
#include "settings/settings_card.h"
#include "settings/settings_controller.h"
#include "settings/settings_rows.h"
#include "stores/bar_settings.h"

namespace strandle {

using namespace ui;

namespace {

// Copies of the two settings the pane does not observe. The defaults here are not seen in
// practice, as GeneralPane::body passes values it has just read.
struct PaneState {
  bool opensAtLogin = false;
  bool previewsSingleWindows = true;
};

// Any status other than enabled counts as off. The installed check has to come first, since
// current() is then not reached without a platform.
bool loginItemEnabled() {
  return platform::Platform::isInstalled() &&
         platform::Platform::current().loginItems().status() == platform::LoginItemStatus::enabled;
}

// Without a platform the answer is 1, so the header reads "1 Display" rather than zero.
int displayCount() {
  if (!platform::Platform::isInstalled()) return 1;
  return static_cast<int>(platform::Platform::current().screens().screens().size());
}

// The counts are taken while the view is built and do not follow later changes by themselves.
// GeneralPane::body calls this from inside its observer so that they are read again on each
// rebuild.
View header(const DockStore& store) {
  const int pinned = static_cast<int>(store.pinnedItems->size());
  const int running = runningAppCount(store);
  const int displays = displayCount();
  View status =
      HStack({.spacing = 10},
             {SymbolImage("checkmark")
                  .font(Font::system(11, FontWeight::bold))
                  .foregroundStyle(Color::green())
                  .frame(26, 26)
                  .background(Circle().fill(Color::green().opacity(0.15))),
              VStack({.spacing = 1, .alignment = Alignment::leading()},
                     {Text("Strandle is in use").font(Font::system(13, FontWeight::semibold)),
                      Text("The Dock sits under the bar at the same height, so windows stay clear "
                           "of it.")
                          .font(Font::system(11.5))
                          .foregroundStyle(kit::primary(kit::kSecondaryText))
                          .fixedSize(false, true)})
                  .frame({.maxWidth = infinity, .alignment = Alignment::leading()})});
  // The display label follows its count: 1 gives "Display", 0 or 2 gives "Displays". StatTile also
  // uses the label as its accessibility identifier, so that identifier changes along with it.
  View tiles =
      HStack({.spacing = 8},
             {StatTile{pinned, "Pinned Apps", "pin.fill"}.body(),
              StatTile{running, "Running Apps", "app.badge.checkmark"}.body(),
              StatTile{displays, displays == 1 ? "Display" : "Displays", "display"}.body()});
  return VStack({.spacing = 12, .alignment = Alignment::leading()}, {status, tiles})
      .padding(14)
      .background(RoundedRectangle(12).fill(kit::primary(kit::kCardFill)));
}

}  // namespace

int runningAppCount(const DockStore& store) {
  // The set counts an app once however often it turns up. Groups {a, b} and {b} with background
  // items {a, c} leave a, b and c, so the result is 3.
  std::set<std::string> ids;
  for (const auto& group : store.windowAppGroups.get())
    for (const auto& item : group.items) ids.insert(item.id);
  for (const auto& item : store.backgroundItems.get()) ids.insert(item.id);
  return static_cast<int>(ids.size());
}

std::string tipsCaption(bool isOn, std::int64_t shownCount) {
  const int limit = GeneralPane::kTipsLimit;
  // Off with the limit reached is read as the tips having turned themselves off. With a limit of
  // 100, (false, 100) gives this caption, while (false, 40) and (true, 100) give the general one
  // below.
  if (!isOn && shownCount >= limit)
    return fmt::format("Turned off by itself after {} tips. Turn on to see them again.", limit);
  return fmt::format(
      "A short note on each part of the bar as you point at it. Turns off by itself after {} "
      "tips.",
      limit);
}

// The unbounded width lets the tiles in the header's row share its room, and the spacer pushes the
// symbol to the far edge. Digits of equal width keep the number from shifting sideways as a count
// changes.
View StatTile::body() const {
  return VStack({.spacing = 2, .alignment = Alignment::leading()},
                {HStack({.alignment = {HorizontalAlignment::center,
                                       VerticalAlignment::firstTextBaseline}},
                        {Text(fmt::format("{}", value))
                             .font(Font::system(20, FontWeight::semibold, FontDesign::rounded)
                                       .monospacedDigit()),
                         Spacer(0),
                         SymbolImage(symbol)
                             .font(Font::system(11.5))
                             .foregroundStyle(kit::primary(0.5))}),
                 Text(label)
                     .font(Font::system(11.5))
                     .foregroundStyle(kit::primary(kit::kSecondaryText))})
      .padding({8, 10, 8, 10})
      .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
      .background(RoundedRectangle(10).fill(kit::primary(kit::kCardFill)))
      .accessibilityIdentifier(label);
}

View GeneralPane::body() const {
  // The closures below run after this call has returned, so they capture plain pointers instead of
  // this. The controller, the store and the tips controller must outlive the view.
  SettingsController* owner = controller;
  const SettingsServices& app = owner->services();
  DockStore* store = &app.store;
  TipController* tips = &app.tips;
  // One untyped pointer keeps the five subscriptions together for as long as the observer holds
  // it. Window groups and background items are both watched because runningAppCount reads both; a
  // new input to the header needs a line here too.
  auto subscribe = [store, tips](std::function<void()> invalidate) -> std::shared_ptr<void> {
    auto subs = std::make_shared<std::vector<base::Subscription>>();
    subs->push_back(store->pinnedItems.observe(invalidate));
    subs->push_back(store->windowAppGroups.observe(invalidate));
    subs->push_back(store->backgroundItems.observe(invalidate));
    // The new value is dropped, because the rebuild reads isOn and shownCount itself.
    subs->push_back(tips->isOn.observe([invalidate](bool) { invalidate(); }));
    subs->push_back(tips->shownCount.observe([invalidate](std::int64_t) { invalidate(); }));
    return subs;
  };
  // Read here and not inside the closures, so a rebuild caused by the store or the tips reuses
  // these starting values instead of asking the system again.
  const PaneState initial{loginItemEnabled(), BarSettings::previewsSingleWindows()};
  return Observing(subscribe, [owner, store, tips, initial] {
    return WithState<PaneState>(initial, [owner, store, tips](State<PaneState> state) {
      const SettingsServices& app = owner->services();
      // Both callbacks are copied so that the click handlers own what they call. Either may be
      // empty, which the handlers test before calling.
      const auto toggleLogin = app.toggleLoginItem;
      const auto useSystemDock = app.useSystemDock;
      View startup = SettingsCard{
          "Startup",
          std::nullopt,
          {SwitchRow{"Open Strandle at login", "The bar is in place as soon as you log in.",
                     state->opensAtLogin,
                     [state, toggleLogin] {
                       // The status is read after the toggle, so if the item does not end up
                       // enabled the switch stays off. With an empty callback the click merely
                       // refreshes the switch.
                       if (toggleLogin) toggleLogin();
                       // The switch shows the outcome, not the wish.
                       const bool on = loginItemEnabled();
                       state.update([on](PaneState& s) { s.opensAtLogin = on; });
                     }}
               .body()}}.body();
      View previews = SettingsCard{
          "Window previews",
          std::nullopt,
          {SwitchRow{"Preview apps with one window",
                     "When off, hovering an app with a single window shows only its "
                     "name.",
                     state->previewsSingleWindows,
                     [state] {
                       // Worked out once, before the update, so that the switch and the stored
                       // preference get the same value. Negating the state again after the update
                       // could store the opposite.
                       const bool on = !state->previewsSingleWindows;
                       state.update([on](PaneState& s) { s.previewsSingleWindows = on; });
                       platform::UserDefaults::standard().set("previewsSingleWindows", on);
                     }}
               .body()}}.body();
      View tipsCard = SettingsCard{
          "Tips",
          std::nullopt,
          {SwitchRow{"Show tips", tipsCaption(tips->isOn.get(), tips->shownCount.get()),
                     tips->isOn.get(),
                     [tips] {
                       // The old value is kept because isOn already holds the new one after the
                       // set. Turning on puts the count back to 0, so a pane at 100 tips starts a
                       // fresh run of 100; turning off dismisses the tip. No state update is
                       // needed, as both values are observed.
                       const bool wasOn = tips->isOn.get();
                       tips->isOn.set(!wasOn);
                       if (wasOn)
                         tips->dismiss();
                       else
                         tips->shownCount.set(0);
                     }}
               .body()}}.body();
      View dock =
          SettingsCard{"macOS Dock",
                       std::nullopt,
                       {SettingsRow{"Use the macOS Dock",
                                    "Hides the bar and puts the Dock back as it was. The menu bar "
                                    "icon brings Strandle back.",
                                    pillButton("Switch", PillButtonStyle::Kind::normal,
                                               [owner, useSystemDock] {
                                                 // The settings are closed before the switch to the
                                                 // system Dock is made. With an empty callback the
                                                 // click does no more than close them.
                                                 owner->close();
                                                 if (useSystemDock) useSystemDock();
                                               })}
                            .body()}}
              .body();
      return VStack({.spacing = 18, .alignment = Alignment::leading()},
                    {header(*store), startup, previews, tipsCard, dock});
    });
  });
}

}  // namespace strandle
