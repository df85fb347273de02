/*
 * Builds the permission pill and handles its button. The button captures nothing and calls the
 * static openSettings(), so the view does not depend on the ScreenAccessHint it was built from.
 */
#include "previews/screen_access_hint.h"

#include "base/main_thread.h"
#include "panelkit/glass.h"
#include "platform/platform.h"
#include "platform/window_server.h"
#include "platform/workspace.h"

namespace strandle {

void ScreenAccessHint::openSettings() {
  expectMainThread("ScreenAccessHint.openSettings");
  auto& mac = platform::Platform::current();
  // The request comes first, and a true result ends it here; the settings page is opened only when
  // the request returns false. The platform must be installed before this runs, as it is used
  // without a check.
  if (mac.windowServer().requestScreenCaptureAccess()) return;
  // A page that does not open leaves everything as it was.
  (void)mac.workspace().openURL(kSettingsAddress);
}

ui::View ScreenAccessHint::body() const {
  const ui::View link = ui::Button([] { openSettings(); }, ui::Text("Open Settings"))
                            .buttonStyle(ui::LinkButtonStyle())
                            .accessibilityLabel("Open Settings");
  const ui::View row =
      ui::HStack({.spacing = 6, .alignment = ui::Alignment::center()},
                 {ui::SymbolImage("eye.slash"),
                  ui::Text("Allow Screen Recording to see window previews."), link})
          .font(ui::Font::system(11))
          .foregroundColor(ui::DynamicColor::secondaryLabel())
          .padding({6, 12, 6, 12});
  return glassSurface(row, ui::Shape::capsule(ui::CornerCurve::continuous));
}

}  // namespace strandle
