/*
 * Builds the About pane as a column of cards under a header, and holds the text helpers whose
 * results those cards and the exported log show. The body nests two wrappers: the outer one
 * redraws when the updater's available version changes, the inner one keeps two flags, for the
 * automatic-check switch and for a running export. The remaining facts are read afresh at each
 * draw from the updater, the stored bar settings and the platform. Buttons act through the
 * controller and its services, and the export runs as a task that drops its flag at the end.
 */
#include "settings/about_pane.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "dock/dock_profile.h"
#include "platform/calendar.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "platform/system_info.h"
#include "platform/updates.h"
#include "settings/confirm_button.h"
#include "settings/kit_style.h"
#include "settings/pill_button_style.h"
#include "settings/settings_card.h"
#include "settings/settings_controller.h"
#include "settings/settings_rows.h"
#include "settings/settings_sidebar.h"
#include "settings/whole_number_text.h"
#include "stores/app_version.h"
#include "stores/bar_settings.h"
#include "stores/updater.h"
#include "system/diagnostics.h"
#include "ui/animation.h"

namespace strandle {

using namespace ui;

namespace {

// checksAutomatically starts as a copy of the updater's own setting, and the switch then writes to
// both. isExporting is true from the click on the export button until exportLog has finished.
struct PaneState {
  bool checksAutomatically = false;
  bool isExporting = false;
};

// With no platform installed this gives a default-built version, so Platform::current() is not
// reached.
platform::OperatingSystemVersion systemVersion() {
  if (!platform::Platform::isInstalled()) return {};
  return platform::Platform::current().systemInfo().operatingSystemVersion();
}

// Used for the blur in the exported line, where the exact stored value matters more than an even
// number of decimals.
std::string shortestNumber(double v) {
  // The shortest text that reads back as the same double, with a ".0" for whole numbers.
  std::string text = fmt::format("{}", v);
  // A text of "4" becomes "4.0", while "4.5" has its point and "1e+20" its exponent and both stay
  // as they are. The isfinite test keeps "inf" from turning into "inf.0".
  if (text.find_first_of(".eE") == std::string::npos && std::isfinite(v)) text += ".0";
  return text;
}

// A stored height with its fraction dropped.
std::string wholePoints(double v) {
  // 72.9 gives "72". NaN and infinity have no whole part to show, so they give "?".
  return std::isfinite(v) ? wholeNumberText(std::trunc(v)) : "?";
}

// Both parameters are taken by value because a coroutine outlives the call that starts it, and
// references could dangle across the co_await. The flag is cleared after the await, which lets the
// button be used again.
base::Task<void> exportLog(State<PaneState> state, std::string line) {
  std::vector<std::string> lines;
  lines.push_back(std::move(line));
  co_await Diagnostics::exportLog(std::move(lines));
  state.update([](PaneState& s) { s.isExporting = false; });
}

View header() {
  return HStack({.spacing = 14},
                {AppMark{56}.body(),
                 VStack({.spacing = 3, .alignment = Alignment::leading()},
                        {Text("Strandle").font(Font::system(20, FontWeight::bold)),
                         Text("Version " + appVersionString())
                             .font(Font::system(12).monospacedDigit())
                             .foregroundStyle(kit::primary(kit::kSecondaryText))
                             .accessibilityIdentifier("aboutVersion"),
                         Text("Your apps, windows, files and small tools in one bar, in place of "
                              "the Dock.")
                             .font(Font::system(11.5))
                             .foregroundStyle(kit::primary(kit::kSecondaryText))
                             .fixedSize(false, true)})})
      .padding(16)
      .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
      .background(RoundedRectangle(12).fill(kit::primary(kit::kCardFill)));
}

}  // namespace

std::string osVersionText(int major, int minor, int patch) {
  return patch > 0 ? fmt::format("{}.{}.{}", major, minor, patch)
                   : fmt::format("{}.{}", major, minor);
}

std::string lastCheckText(std::optional<base::Date> lastCheck, base::Date now) {
  if (!lastCheck) return "Not checked yet.";
  return "Last checked " + platform::Calendar::current().relativeTime(*lastCheck, now) + ".";
}

// The tile size is a fraction mapped in a straight line onto points: 0 gives "16 pt", 0.5 gives 16
// + 56 = "72 pt" and 1 gives "128 pt". No value and a value that is not finite are told apart, as
// "Not set" and "?".
std::string dockIconSizeText(std::optional<float> tileSize) {
  if (!tileSize) return "Not set";
  if (!std::isfinite(*tileSize)) return "?";
  // Halves away from zero, as std::round does.
  return wholeNumberText(std::round(16 + 112 * static_cast<double>(*tileSize))) + " pt";
}

// With no stored height the line names the default one. The blur keeps its fraction, as in 4.5,
// while the height loses it, so 72.6 is written as 72.
std::string exportSettingsLine(const BarLook& look, std::optional<double> storedHeight) {
  std::string tools;
  for (const BarTool tool : look.tools.get()) {
    // The space goes in front of every tool but the first, so the list ends without one.
    if (!tools.empty()) tools += " ";
    tools += rawValue(tool);
  }
  return fmt::format("Bar: {}, {} glass, blur {} pt, {} pt tall, tools {}",
                     look.style.get() == BarStyle::island ? "island" : "bar",
                     look.glass.get() == GlassKind::regular ? "regular" : "clear",
                     shortestNumber(look.glassBlur.get()),
                     wholePoints(storedHeight.value_or(BarSettings::kDefaultBarHeight)), tools);
}

// Style and glass go through service callbacks, which may be unset and are tested first; the other
// values are written straight into the look.
void AboutPane::resetAppearance(SettingsController& controller) {
  const SettingsServices& app = controller.services();
  // The first style depends on the system: the island from macOS 26 on, the bar before it.
  if (app.setStyle) app.setStyle(systemVersion().isAtLeast(26) ? BarStyle::island : BarStyle::bar);
  if (app.setGlass) app.setGlass(GlassKind::clear);
  // The numbers set here, 4.5, 0.68, 0 and 14, also stand in the slider rows of the Appearance
  // pane, so change both places together. applyLook takes no argument and has to come after the
  // blur is set.
  app.look.glassBlur.set(4.5);
  if (app.bars.applyLook) app.bars.applyLook();
  app.look.islandRoundness.set(0.68);
  app.look.islandInset.set(0);
  app.look.islandPadding.set(14);
  // The dot colors are cleared, not set to a color; a reader then falls back to its standard one,
  // as the preview does with value_or.
  app.look.dotColor.set(std::nullopt);
  app.look.dotGray.set(std::nullopt);
}

View AboutPane::body() const {
  SettingsController* owner = controller;
  // The closures below hold plain pointers to the controller and its updater, so both must outlive
  // the view.
  Updater* updater = &owner->services().updater;
  PaneState initial;
  if (platform::UpdaterController* c = updater->controller())
    initial.checksAutomatically = c->automaticallyChecksForUpdates();
  // The subscription is returned inside a type-erased shared_ptr, so it lives as long as somebody
  // holds that pointer.
  auto subscribe = [updater](std::function<void()> invalidate) -> std::shared_ptr<void> {
    return std::make_shared<base::Subscription>(
        updater->availableVersion().observe([invalidate](const auto&) { invalidate(); }));
  };
  return Observing(subscribe, [owner, updater, initial] {
    return WithState<PaneState>(initial, [owner, updater](State<PaneState> state) {
      const SettingsServices& app = owner->services();
      std::vector<View> parts{header()};

      // Without an updater controller there is no Updates card, and the Dock card follows the
      // header directly.
      if (updater->controller()) {
        // Settings close before the check starts. The updater's controller is looked up again at
        // the click, because the closure can run long after the draw that made it.
        auto check = [owner, updater] {
          owner->close();
          if (platform::UpdaterController* c = updater->controller()) c->checkForUpdates();
        };
        // An available version changes the wording and makes the button prominent; both rows run
        // the same action.
        const auto& available = updater->availableVersion().get();
        View updateRow =
            available
                ? SettingsRow{"Strandle " + *available + " is available",
                              "See what is new and install it. Strandle quits and opens again "
                              "by itself.",
                              pillButton("Update…", PillButtonStyle::Kind::prominent, check)}
                      .body()
                : SettingsRow{"Check for updates",
                              lastCheckText(updater->controller()->lastUpdateCheckDate(),
                                            base::Date::now()),
                              pillButton("Check Now", PillButtonStyle::Kind::normal, check)}
                      .body();
        View automatic = SwitchRow{
            "Check for updates automatically",
            "Once a day. A new version shows as a notification and a dot on the gear.",
            state->checksAutomatically, [state, updater] {
              // The new value is the opposite of the flag at the moment of the click. It goes to
              // the state and then to the updater, so the two stay equal.
              const bool on = !state->checksAutomatically;
              state.update([on](PaneState& s) { s.checksAutomatically = on; });
              if (platform::UpdaterController* c = updater->controller())
                c->setAutomaticallyChecksForUpdates(on);
            }}.body();
        parts.push_back(SettingsCard{"Updates", std::nullopt, {updateRow, automatic}}.body());
      }

      // The facts in the next two cards are not subscribed to, so a change in them shows at the
      // next redraw, whatever causes it.
      const std::optional<double> stored = BarSettings::barHeight();
      const bool resizes = DockProfile::hasTileSizeFunctions();
      parts.push_back(SettingsCard{
          "Dock",
          std::nullopt,
          {InfoRow{"Bar height",
                   wholePoints(stored.value_or(BarSettings::kDefaultBarHeight)) + " pt"}
               .body(),
           InfoRow{"Dock icon size under the bar", dockIconSizeText(BarSettings::syncedTileSize())}
               .body(),
           InfoRow{"Dock resizing", resizes ? "Available" : "Not available", !resizes}.body(),
           InfoRow{"Your Dock settings",
                   BarSettings::savedDockProfile() ? "Saved, put back on quit" : "Nothing saved"}
               .body()}}.body());

      const auto version = systemVersion();
      // Without a platform there are no screens to count, and the row shows 1.
      const std::size_t displays = platform::Platform::isInstalled()
                                       ? platform::Platform::current().screens().screens().size()
                                       : 1;
      parts.push_back(SettingsCard{
          "This Mac",
          std::nullopt,
          {InfoRow{"macOS",
                   osVersionText(version.majorVersion, version.minorVersion, version.patchVersion)}
               .body(),
           InfoRow{"Glass", version.isAtLeast(26) ? "Liquid Glass" : "Material, before macOS 26"}
               .body(),
           InfoRow{"Displays", fmt::format("{}", displays)}.body()}}
                          .body());

      // The click closure keeps a pointer to the look, so the exported line describes the settings
      // at the click and not those at the draw.
      BarLook* look = &app.look;
      const bool exporting = state->isExporting;
      parts.push_back(SettingsCard{
          "Help",
          std::nullopt,
          {SettingsRow{
              "Export log",
              "If Strandle slows your Mac or acts oddly, this saves what it noted in the "
              "last day to a text file and shows it in Finder, ready to send. It holds app "
              "names and timings, not what you copy or type.",
              pillButton(exporting ? "Exporting…" : "Export Log", PillButtonStyle::Kind::normal,
                         [state, look] {
                           // The button is disabled during an export as well, but this test reads
                           // the current state and so also stops a second click that comes before
                           // the redraw.
                           if (state->isExporting) return;
                           // Set before the task starts: exportLog clears the flag as its last
                           // step, and setting it afterwards could leave it on for good.
                           state.update([](PaneState& s) { s.isExporting = true; });
                           base::runOnMain(exportLog(
                               state, exportSettingsLine(*look, BarSettings::barHeight())));
                         })
                  .disabled(exporting)
                  .accessibilityIdentifier("exportLog")}
               .body()}}.body());

      parts.push_back(SettingsCard{
          "Reset",
          std::nullopt,
          {SettingsRow{"Reset appearance",
                       "Style, glass, blur, island shape and dot colors go back to "
                       "how they first were. The height stays.",
                       ConfirmButton{"Reset",
                                     [owner] {
                                       // The whole reset runs inside one animation, so the values
                                       // it changes move together. The inner closure borrows
                                       // `owner` by reference and must run before this handler
                                       // returns.
                                       withAnimation(Animation::spring(0.5, 0.85, 0),
                                                     [&] { resetAppearance(*owner); });
                                     },
                                     "resetAppearance"}
                           .body()}
               .body()}}.body());
      return VStack({.spacing = 18, .alignment = Alignment::leading()}, std::move(parts));
    });
  });
}

}  // namespace strandle
