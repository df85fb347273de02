/*
 * Shows whether the two system permissions are granted and offers a button for each. The pane
 * reads both before it is first drawn, then a polling task reads them again at a fixed pace,
 * updates the state on a change and reports to the caller whether something is missing. The
 * buttons do not touch the state; what they achieve shows up at a later poll.
 */
#include "settings/permissions_pane.h"

#include "base/task.h"
#include "platform/accessibility.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "settings/badges.h"
#include "settings/kit_style.h"
#include "settings/pill_button_style.h"
#include "settings/settings_card.h"
#include "settings/settings_controller.h"
#include "settings/symbol_tile.h"
#include "system/thumbnail_service.h"

namespace strandle {

using namespace ui;

namespace {

// An empty value means nothing is granted, which is also the answer without a platform.
struct Granted {
  bool accessibility = false;
  bool screenRecording = false;
};

Granted readPermissions() {
  if (!platform::Platform::isInstalled()) return {};
  return {platform::Platform::current().accessibility().isProcessTrusted(),
          ThumbnailService::canCapture()};
}

// Reads both permissions once a second while the pane is shown.
base::Task<void> poll(State<Granted> state, std::function<void(bool)> tell) {
  // The first pass reads at once and the wait comes last. If cancelling cuts the wait short, this
  // check ends the loop before another read.
  while (!base::isCancelled()) {
    const Granted read = readPermissions();
    // An unchanged reading is not stored, so the pane is not redrawn every second. The caller is
    // told on each pass even so, with true while either permission is missing.
    if (read.accessibility != state->accessibility ||
        read.screenRecording != state->screenRecording)
      state.set(read);
    if (tell) tell(!read.accessibility || !read.screenRecording);
    co_await base::sleep(base::Seconds(PermissionsPane::kPollSeconds));
  }
}

}  // namespace

View settings::PermissionRow::body() const {
  View text =
      VStack({.spacing = 4, .alignment = Alignment::leading()},
             {HStack({.spacing = 8}, {Text(title).font(Font::system(13, FontWeight::semibold)),
                                      StatusPill{isGranted ? "Allowed" : "Not allowed",
                                                 isGranted ? Color::green() : Color::orange()}
                                          .body()}),
              Text(detail)
                  .font(Font::system(11.5))
                  .foregroundStyle(kit::primary(kit::kSecondaryText))
                  .fixedSize(false, true)});
  // The same action serves both looks, so it has to cope with a permission that is already
  // granted.
  View button = isGranted ? pillButton("Open Settings", PillButtonStyle::Kind::normal, action)
                          : pillButton("Allow…", PillButtonStyle::Kind::prominent, action);
  return HStack({.spacing = 12, .alignment = Alignment::top()},
                {SymbolTile{symbol, color, 28}.body(), kit::rowText(text),
                 button.accessibilityIdentifier(title + " Button")})
      .padding(12)
      .accessibilityIdentifier(title);
}

View PermissionsPane::body() const {
  const auto openPane = controller->services().openPrivacyPane;
  const auto tell = changed;
  // Read up front so that the first drawing is right and does not show "Not allowed" until the
  // first poll.
  const Granted initial = readPermissions();
  return WithState<Granted>(initial, [openPane, tell](State<Granted> state) {
    const Granted now = *state;
    const bool hasAccessibility = now.accessibility;
    const bool hasScreenRecording = now.screenRecording;
    View accessibility = settings::PermissionRow{
        "accessibility",
        Color::blue(),
        "Accessibility",
        "To list, hide and show other apps' windows, and to read badges from the "
        "Dock.",
        hasAccessibility,
        [openPane, hasAccessibility] {
          // The system prompt is asked for just while the permission is missing, but the settings
          // page opens either way. The captured flag dates from the last build, which a changed
          // reading renews.
          if (!hasAccessibility && platform::Platform::isInstalled())
            platform::Platform::current().accessibility().isProcessTrustedWithPrompt(true);
          if (openPane) openPane("Privacy_Accessibility");
        }}.body();
    View screen = settings::PermissionRow{
        "rectangle.dashed.badge.record",
        Color::red(),
        "Screen Recording",
        "For window previews and the animation when an app hides into its icon.",
        hasScreenRecording,
        [openPane, hasScreenRecording] {
          // A request that grants it needs no page.
          if (!hasScreenRecording && platform::Platform::isInstalled() &&
              platform::Platform::current().windowServer().requestScreenCaptureAccess())
            return;
          if (openPane) openPane("Privacy_ScreenCapture");
        }}.body();
    // The key is constant, so redraws after a state change keep the running poll instead of
    // starting another.
    return VStack({.spacing = 18, .alignment = Alignment::leading()},
                  {SettingsCard{"Needed",
                                "If a permission still shows as missing after you allow it, quit "
                                "Strandle and open it again.",
                                {accessibility, screen}}
                       .body()})
        .task(Key("permissions"), [state, tell] { return poll(state, tell); });
  });
}

}  // namespace strandle
