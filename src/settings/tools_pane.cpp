/*
 * Builds the Tools pane from the models behind the controller's services and writes each change
 * back to them. `ToolsPane::body` subscribes to four observables, and a change in one of them
 * redraws the switch rows and the cards below. A press on a row goes through `ToolsPane::toggle`
 * to the look's tool list, which decides on the next draw which cards appear. The card builders
 * read their model while drawing and keep nothing, so what they show is as fresh as the last
 * redraw.
 */
#include "settings/tools_pane.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "buildfolders/derived_data.h"
#include "buildfolders/xcode_panel.h"
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_history.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "settings/badges.h"
#include "settings/confirm_button.h"
#include "settings/files_pane.h"
#include "settings/kit_style.h"
#include "settings/pill_button_style.h"
#include "settings/settings_card.h"
#include "settings/settings_controller.h"
#include "settings/settings_rows.h"
#include "tools/keep_awake.h"
#include "tools/keep_awake_controls.h"
#include "tools/keep_awake_panel.h"
#include "ui/animation.h"

namespace strandle {

using namespace ui;

namespace {

// Makes the whole row one button, with the switch as a mere picture of `isOn`. The Settings row
// shows "Always on" in its place; its press still calls `toggle`, which returns at once for that
// tool.
View toolRow(BarTool tool, bool isOn, std::function<void()> toggle) {
  const ToolInfo t = toolInfo(tool);
  View accessory = tool == BarTool::settings
                       ? Text("Always on")
                             .font(Font::system(11.5, FontWeight::medium))
                             .foregroundStyle(kit::primary(kit::kSecondaryText))
                       : SwitchMark{isOn}.body();
  // The -12 takes back the settings row's leading space next to the icon, and the 12 on the stack
  // puts it before the icon instead.
  View label =
      HStack(
          {.spacing = 10},
          {SymbolImage(t.symbol)
               .font(Font::system(13, FontWeight::medium))
               .foregroundStyle(kit::primary(kit::kSecondaryText))
               .frame(28, 28)
               .background(RoundedRectangle(7).fill(kit::primary(0.07))),
           SettingsRow{t.title, std::string(t.caption), accessory}.body().padding({0, -12, 0, 0})})
          .padding({0, 12, 0, 0})
          .contentShape(Shape::rectangle());
  return Button([toggle] { withAnimation(kit::flipSpring(), [&] { toggle(); }); }, std::move(label))
      .buttonStyle(PlainButtonStyle())
      .accessibilityLabel(t.title);
}

// Draws the battery limit from the floor read here, so a step shows only once the pane is drawn
// again; the subscription in `body` sees to that.
View keepAwakeCard(KeepAwake* keepAwake) {
  const std::int64_t floor = keepAwake->batteryFloor.get();
  // Each button asks `canStep` about the same direction that its action passes to `step`. The
  // animation is keyed on the floor, so redraws for other reasons leave the digits still.
  View stepper = HStack({.spacing = 6},
                        {settings::StepButton{"minus", BatteryFloor::canStep(*keepAwake, -1),
                                              [keepAwake] { BatteryFloor::step(*keepAwake, -1); },
                                              "batteryFloorDown"}
                             .body(),
                         // The changed digits roll, counting up, as the stack's spring runs.
                         Text(fmt::format("{}%", floor))
                             .contentTransition(ContentTransition::numericText())
                             .font(Font::system(12, FontWeight::semibold).monospacedDigit())
                             .frame(36, std::nullopt)
                             .accessibilityIdentifier("batteryFloor"),
                         settings::StepButton{"plus", BatteryFloor::canStep(*keepAwake, +1),
                                              [keepAwake] { BatteryFloor::step(*keepAwake, +1); },
                                              "batteryFloorUp"}
                             .body()})
                     .animation(kit::flipSpring(), Key(static_cast<long long>(floor)));
  // Only the existence of the grant file is tested, anew at each draw, and nothing observes it: a
  // grant made while the pane is open shows at the next redraw. The installed check comes first
  // because the second operand needs a current platform; without one the pill reads "Not set up".
  const bool granted =
      platform::Platform::isInstalled() &&
      platform::Platform::current().fileSystem().fileExists(KeepAwake::kSudoersGrantPath);
  return SettingsCard{
      "Keep Awake",
      std::nullopt,
      {SettingsRow{"Battery limit",
                   "With the lid closed on battery, keeping awake stops at this charge.", stepper}
           .body(),
       SettingsRow{
           "Awake with the lid closed",
           granted ? "Wakewell's one-time grant is in place."
                   : "Needs Wakewell's one-time grant; Strandle never asks for a "
                     "password itself.",
           StatusPill{granted ? "Ready" : "Not set up", granted ? Color::green() : Color::orange()}
               .body()}
           .body()}}
      .body();
}

// The count feeds both the caption and the button, so with 0 entries the Clear button is disabled.
View clipboardCard(ClipboardHistory* history) {
  const std::size_t count = history->entries->size();
  return SettingsCard{
      "Clipboard",
      std::nullopt,
      {SettingsRow{"History", historyCaption(count),
                   ConfirmButton{"Clear", [history] { history->clear(); }, "clearClipboardHistory"}
                       .body()
                       .disabled(count == 0)}
           .body()}}
      .body();
}

View xcodeCard(SettingsController* owner, DerivedData* derivedData) {
  // Taken once as a string and copied into the button's action, so the caption and Finder refer to
  // the same folder.
  const std::string location = DerivedData::location().string();
  return SettingsCard{
      "Xcode",
      std::nullopt,
      {SwitchRow{"Clean up leftovers by itself",
                 "Each time the list is read, removes the DerivedData of projects that are gone, "
                 "as Brushden does.",
                 derivedData->cleansLeftovers().get(),
                 [derivedData] {
                   // Reads the setting again at the press instead of using the value drawn, so the
                   // flip starts from what is stored now.
                   derivedData->setCleansLeftovers(!derivedData->cleansLeftovers().get());
                 }}
           .body(),
       SettingsRow{
           "DerivedData", abbreviatingWithTilde(location),
           pillButton("Show in Finder", PillButtonStyle::Kind::normal,
                      [owner, location] {
                        // The panel closes before Finder is asked to show the folder, and closes
                        // even when no platform is installed.
                        owner->close();
                        if (platform::Platform::isInstalled())
                          platform::Platform::current().workspace().activateFileViewerSelecting(
                              {location});
                      })}
           .body()}}
      .body();
}

}  // namespace

// The texts are string literals, which live as long as the program, so the returned pointers stay
// valid however long a caller keeps them.
ToolInfo toolInfo(BarTool tool) {
  switch (tool) {
    case BarTool::widgets:
      return {"widget.small", "Widgets", "Widgets in a panel above the bar."};
    case BarTool::clipboard:
      return {"list.clipboard", "Clipboard", "What you copied lately, to paste again."};
    case BarTool::screenshot:
      return {"camera.viewfinder", "Screenshot",
              "Capture an area or a window; right-click for more."};
    case BarTool::xcode:
      return {"hammer", "Xcode DerivedData",
              "Each project's build files, with their size, to clean up."};
    case BarTool::keepAwake:
      return {"cup.and.saucer", "Keep Awake", "Keeps the Mac awake, even with the lid closed."};
    case BarTool::settings:
      return {"gearshape", "Settings", "Always on the bar, so Settings is always one click away."};
  }
  // Reached only by a value that matches none of the cases; it still gives the row a symbol and
  // valid empty strings.
  return {"questionmark", "", ""};
}

std::string historyCaption(std::size_t count) {
  return fmt::format(
      "{} items kept, newest first, up to 200. What apps mark as private, such as passwords, is "
      "never kept.",
      count);
}

void ToolsPane::toggle(SettingsController& controller, BarTool tool) {
  // Settings must stay on the bar, so its press changes nothing.
  if (tool == BarTool::settings) return;
  const SettingsServices& app = controller.services();
  const auto& tools = app.look.tools.get();
  const bool isOn = std::find(tools.begin(), tools.end(), tool) != tools.end();
  // Both modes are stopped before the tool leaves the bar, as its card goes with it. Putting the
  // tool on the bar starts neither mode.
  if (isOn && tool == BarTool::keepAwake) {
    KeepAwake& keepAwake = app.keepAwakePanel.keepAwake();
    keepAwake.stopIdle();
    keepAwake.stopLid();
  }
  // `isOn` was worked out before this call, so the change to the list behind `tools` cannot affect
  // it.
  app.look.setTool(tool, !isOn);
}

// The closures below capture these pointers and not `this`, since the pane is a value that may be
// gone when they run. The services must therefore outlive the view.
View ToolsPane::body() const {
  SettingsController* owner = controller;
  const SettingsServices& app = owner->services();
  BarLook* look = &app.look;
  KeepAwake* keepAwake = &app.keepAwakePanel.keepAwake();
  ClipboardHistory* history = &app.clipboard.history();
  DerivedData* derivedData = &app.xcodePanel.derivedData();
  // The returned pointer owns the vector with all four subscriptions, so they are held and let go
  // together.
  auto subscribe = [look, keepAwake, history,
                    derivedData](std::function<void()> invalidate) -> std::shared_ptr<void> {
    auto subs = std::make_shared<std::vector<base::Subscription>>();
    auto any = [invalidate](const auto&) { invalidate(); };
    subs->push_back(look->tools.observe(any));
    subs->push_back(keepAwake->batteryFloor.observe(any));
    subs->push_back(history->entries.observe(any));
    subs->push_back(derivedData->cleansLeftovers().observe(any));
    return subs;
  };
  return Observing(subscribe, [owner, look, keepAwake, history, derivedData] {
    const auto& tools = look->tools.get();
    auto has = [&](BarTool t) { return std::find(tools.begin(), tools.end(), t) != tools.end(); };
    std::vector<View> rows;
    // Rows follow the order of `kAllBarTools`, not the order on the bar, and take their id from
    // the tool's raw value.
    for (const BarTool tool : kAllBarTools)
      rows.push_back(toolRow(tool, has(tool), [owner, tool] {
                       toggle(*owner, tool);
                     }).id(std::string(rawValue(tool))));
    std::vector<View> cards{SettingsCard{"On the bar",
                                         "In two rows at the far end of the bar. Each tool's "
                                         "settings show below while it is on the bar.",
                                         std::move(rows)}
                                .body()};
    // Named ids tell the cards apart whatever their position: with Keep Awake off and the other
    // two on, Clipboard moves from the third place to the second.
    if (has(BarTool::keepAwake)) cards.push_back(keepAwakeCard(keepAwake).id("keepAwakeCard"));
    if (has(BarTool::clipboard)) cards.push_back(clipboardCard(history).id("clipboardCard"));
    if (has(BarTool::xcode)) cards.push_back(xcodeCard(owner, derivedData).id("xcodeCard"));
    return VStack({.spacing = 18, .alignment = Alignment::leading()}, std::move(cards));
  });
}

}  // namespace strandle
